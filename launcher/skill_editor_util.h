#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lua {
class LuaEnv;
}

namespace Mox::Frame {

// The skill editor's hooks into the Lua host. Main thread only.
class SkillEditorUtil {
 public:
  static constexpr const char* kSchemaName = "proto/battleJson.bytes";
  static constexpr const char* kMessageName = "battle.BattleJson";

  // The content's own setting change, run by the skill editor's tools module; a script error
  // reaches the caller.
  static void changeSkillEditorSetting();
  // Nothing to compute on this side.
  static void generateBattleMd5() {}
  // The project's text asset at `txt` decoded as the battle message of the schema `proto`, as
  // JSON text; none off the editor, for a path outside the project, and when a step fails
  // (logged). Runs on a Lua state of its own, closed before it returns.
  static std::optional<std::string> getJsonFromProto(const std::string& txt,
                                                     const std::string& proto);

  // Hears the state getJsonFromProto made, before the chunk runs. Tests.
  static inline std::function<void(lua::LuaEnv&)> jsonStateObserver;
};

}  // namespace Mox::Frame

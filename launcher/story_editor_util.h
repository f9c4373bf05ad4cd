#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/global_lua_env.h"

namespace Mox::Editor::StoryEditor {

// The story editor's way into the one Lua state of the process. Main thread only.
class Util {
 public:
  static lua::LuaEnv* GetGlobalEnv() { return GlobalLuaEnv::Instance().LuaEnv(); }
  // One chunk in the global state (in `env` when given); a script error reaches the caller.
  static GlobalLuaEnv::Results DoString(const std::string& chunk, const std::string& chunkName,
                                        const lua::LuaTable& env = {}) {
    return GlobalLuaEnv::Instance().DoString(chunk, chunkName, env);
  }
  static GlobalLuaEnv::Results DoString(const std::vector<std::uint8_t>& chunk,
                                        const std::string& chunkName,
                                        const lua::LuaTable& env = {}) {
    return GlobalLuaEnv::Instance().DoString(chunk, chunkName, env);
  }
};

}  // namespace Mox::Editor::StoryEditor

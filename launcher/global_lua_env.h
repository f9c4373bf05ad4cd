#pragma once

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"

// The one Lua state of the process: built with the platform flags, the script loader and the
// builtins "pb" and "rapidjson"; runs "main.lua" in its own environment, caches host-side
// requires and drives the binding layer's tick. Main thread only.
class GlobalLuaEnv : public Mox::Dravel::Singleton<GlobalLuaEnv> {
 public:
  static constexpr std::string_view kTypeName = "GlobalLuaEnv";
  // In front of script errors that LoadMain and Require log.
  static constexpr const char* kScriptErrorLogPrefix = "LuaEnv exception: ";
  static constexpr const char* kMissingScriptLog = "LuaEnv: no script asset under the key ";
  // LoadMain and Require after Destroy (a script may destroy the host it runs in).
  static constexpr const char* kNoStateLog = "LuaEnv: no Lua state to run ";
  static constexpr const char* kSelfKey = "self";

  using Results = std::vector<reflect::Value>;

  // Minimum game-clock seconds between two ticks; nothing sets it.
  static inline float _luaGcInterval = 0;

  ~GlobalLuaEnv() override;

  using Singleton<GlobalLuaEnv>::Initialize;
  // A new state and an empty Require cache. A live state is replaced without disposal: it stays
  // open (its handles keep working) until the next Destroy or the process exit closes it.
  void Initialize();
  // Runs the main script in a new environment falling back to the globals, with "self" = this;
  // a script error is logged and the environment returned all the same. Without a state: logged,
  // and an empty handle.
  lua::LuaTable LoadMain(const std::string& mainPath);
  // One chunk in `env` (the globals when none); a script error reaches the caller as LuaError.
  Results DoString(const std::vector<std::uint8_t>& chunk, const std::string& chunkName,
                   const lua::LuaTable& env = {});
  Results DoString(const std::string& chunk, const std::string& chunkName,
                   const lua::LuaTable& env = {});
  // The chunk's results, run once per path until CollectAll; none after a script error, and
  // (logged) none without a state.
  std::optional<Results> Require(const std::string& filePath);
  void Tick(float deltaTime);
  void CollectAll(bool flag);
  // Disposes the live state and those the repair answer replaced. A state with a Lua call still
  // on its stack (a script calling Destroy) is closed once that call has returned.
  void Destroy();

  lua::LuaEnv* LuaEnv() const { return _luaEnv.get(); }
  lua_State* GetRawLuaL() const { return GetRawLFromEnv(_luaEnv.get()); }
  static lua_State* GetRawLFromEnv(const lua::LuaEnv* env) {
    return env != nullptr ? env->state() : nullptr;
  }

 private:
  friend class Mox::Dravel::Singleton<GlobalLuaEnv>;
  GlobalLuaEnv();

  void SetPlatformFlags() const;
  // Closes every state waiting for disposal whose stack has no call in progress.
  void DisposeIdleStates();

  std::unique_ptr<lua::LuaEnv> _luaEnv;
  // States replaced by Initialize on a live state, kept open until the next Destroy.
  std::vector<std::unique_ptr<lua::LuaEnv>> _replacedEnvs;
  // States Destroy gave up while a call of theirs was running.
  std::vector<std::unique_ptr<lua::LuaEnv>> _pendingDisposal;
  std::map<std::string, Results, std::less<>> _requiredLuaModule;
  double _lastGcTime = 0;
};

#pragma once

#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/env_context.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/lua_function.h"
#include "platform/lua/lua_table.h"
#include "platform/lua/member_policy.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/value.h"

namespace lua {

// One Lua state with the host bound into it: the standard libraries, the `host` table over the
// type registry, text-only loading, custom loaders and builtin modules for require. Several may
// exist at once. Everything here runs on the main thread; handles it gives out (LuaFunction,
// LuaTable) may be dropped on any thread, their releases wait for Tick.
class LuaEnv {
 public:
  // The host type name under which LuaTable crosses into host members.
  static constexpr const char* kTableTypeName = "lua.LuaTable";
  // What Dispose reports when host code still holds script functions of the state.
  static constexpr const char* kLiveFunctionsReport =
      "a Lua state is disposed while host code still holds its script functions";

  explicit LuaEnv(reflect::Registry& registry = reflect::Registry::Global());
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // The native state; null after Dispose.
  lua_State* state() const { return state_; }
  bool disposed() const { return state_ == nullptr; }

  LuaTable Global() const;
  LuaTable NewTable() const;

  // Runs one chunk (text only) named `chunkName` ("main.lua" gives errors "main.lua:12: ..."),
  // with `env` as its _ENV when given, else the globals. Returns its results; a Lua error goes to
  // the error hook and is thrown as LuaError.
  std::vector<reflect::Value> DoString(std::string_view chunk, std::string_view chunkName = "chunk",
                                       const LuaTable& env = {});

  // Consulted by require after package.preload and the builtins, in the order added.
  void AddLoader(Loader loader);
  // A module opened by `open` on its first require of `name` (after preload, before the loaders).
  void AddBuiltin(const std::string& name, lua_CFunction open);

  void SetErrorHook(ErrorHook hook);
  // The visibility of `typeFullName`'s own members, on both the typed path and generic access.
  void SetMemberPolicy(std::string typeFullName, MemberPolicy policy);

  // Performs the releases queued since the last tick (references dropped by host code, host
  // objects collected by Lua).
  void Tick();
  // A full Lua collection, then the tick.
  void CollectGarbage();
  // Idempotent: the tick, a report through the hook when host code still holds script
  // functions, then the state is closed; every handle into it turns inert.
  void Dispose();

 private:
  void DrainReleases();

  reflect::Registry& registry_;
  std::shared_ptr<detail::EnvCore> core_;
  std::unique_ptr<detail::Context> context_;
  lua_State* state_ = nullptr;
  int collectHook_ = 0;
};

}  // namespace lua

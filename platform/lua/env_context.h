#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/lua/env_core.h"
#include "platform/lua/member_policy.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/type.h"

namespace lua {

// A custom loader: gets the module name (and may rewrite it in place; the rewritten text names
// the chunk) and answers the module's bytes, or nothing when the module is not here.
using Loader = std::function<std::optional<std::string>(std::string& moduleName)>;

namespace detail {

// The registry references behind one host type: its instance metatable, the weak-valued table
// that keeps one userdata per object, the cache of resolved instance members, and the type's
// table of static members.
struct TypeBinding {
  int metatable = LUA_NOREF;
  int identities = LUA_NOREF;
  int members = LUA_NOREF;
  int typeTable = LUA_NOREF;
};

// Everything the layer's C functions need about their state, reached through the state's extra
// space. Owned by the LuaEnv; main thread only.
struct Context {
  const reflect::Registry* registry = nullptr;
  std::shared_ptr<EnvCore> core;
  MemberPolicies policies;
  std::vector<Loader> loaders;
  std::unordered_map<const reflect::Type*, TypeBinding> bindings;
  const reflect::Type* tableType = nullptr;

  static Context& Of(lua_State* L) { return **static_cast<Context**>(lua_getextraspace(L)); }
};

}  // namespace detail
}  // namespace lua

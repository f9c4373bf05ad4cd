#include "platform/lua/module_loaders.h"

#include <optional>
#include <string>

#include "platform/lua/env_context.h"
#include "platform/lua/lua_error.h"

namespace lua::detail {
namespace {

constexpr const char* kTextMode = "t";

// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to text; the original load is
// upvalue 1. Plain C: nothing here needs unwinding.
int LoadText(lua_State* L) {
  if (lua_gettop(L) < 3) lua_settop(L, 3);
  lua_pushstring(L, kTextMode);
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// loadfile(filename [, mode [, env]]) with the mode forced to text.
int LoadFileText(lua_State* L) {
  if (lua_gettop(L) < 2) lua_settop(L, 2);
  lua_pushstring(L, kTextMode);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int DoFileText(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, name, kTextMode) != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

int LoadLibraryRefused(lua_State* L) {
  lua_pushnil(L);
  lua_pushliteral(L, "native libraries cannot be loaded");
  lua_pushliteral(L, "absent");
  return 3;
}

// A searcher of require: asks each custom loader in turn. A loader may rewrite the name; the
// rewritten name names the chunk ("ui/main/view.lua:12: ...") and reaches the chunk as its
// second argument.
int SearchCustomLoaders(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  if (text == nullptr) throw ScriptError("a module name must be a string");
  const std::string requested = text;
  for (const Loader& loader : Context::Of(L).loaders) {
    std::string name = requested;
    const std::optional<std::string> bytes = loader(name);
    if (!bytes || bytes->empty()) continue;
    const std::string chunkName = "@" + name;
    if (luaL_loadbufferx(L, bytes->data(), bytes->size(), chunkName.c_str(), kTextMode) != LUA_OK) {
      throw PlainScriptError("error loading module '" + requested + "' from '" + name + "':\n\t" +
                             lua_tostring(L, -1));
    }
    lua_pushlstring(L, name.data(), name.size());
    return 2;
  }
  lua_pushfstring(L, "no custom loader has '%s'", requested.c_str());
  return 1;
}

int SearchBuiltins(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kBuiltinsKey);
  if (lua_getfield(L, -1, name) == LUA_TFUNCTION) {
    lua_pushliteral(L, ":builtin:");
    return 2;
  }
  lua_pushfstring(L, "no builtin module '%s'", name);
  return 1;
}

void WrapGlobal(lua_State* L, const char* name, lua_CFunction wrapper) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, wrapper, 1);
  lua_setglobal(L, name);
}

}  // namespace

void InstallModuleLoading(lua_State* L) {
  WrapGlobal(L, "load", &LoadText);
  WrapGlobal(L, "loadfile", &LoadFileText);
  lua_pushcfunction(L, &DoFileText);
  lua_setglobal(L, "dofile");

  lua_createtable(L, 0, 0);
  lua_setfield(L, LUA_REGISTRYINDEX, kBuiltinsKey);

  lua_getglobal(L, "package");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushcfunction(L, &LoadLibraryRefused);
  lua_setfield(L, -2, "loadlib");
  lua_getfield(L, -1, "searchers");
  lua_createtable(L, 3, 0);
  lua_rawgeti(L, -2, 1);  // the standard package.preload searcher
  lua_rawseti(L, -2, 1);
  // Builtins before the custom loaders: a builtin name never costs a loader a lookup, and no
  // script asset shadows a builtin.
  lua_pushcfunction(L, &SearchBuiltins);
  lua_rawseti(L, -2, 2);
  lua_pushcfunction(L, &Trampoline<&SearchCustomLoaders>);
  lua_rawseti(L, -2, 3);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);
}

}  // namespace lua::detail

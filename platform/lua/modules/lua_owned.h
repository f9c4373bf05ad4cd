#pragma once

#include <lua.hpp>

#include <new>
#include <utility>

namespace lua {

// Places a C++ object inside a full userdata pushed on the stack, destroyed by its __gc. A module
// keeps the working state of one call there, so that a Lua error (out of memory while pushing
// results) unwinds past frames holding plain pointers only and the collector frees the object.
// Main thread of the state only, like every Lua call.
template <typename T, typename... Args>
T* NewLuaOwned(lua_State* L, const char* metatableName, Args&&... args) {
  void* memory = lua_newuserdatauv(L, sizeof(T), 0);
  T* object = new (memory) T(std::forward<Args>(args)...);
  if (luaL_newmetatable(L, metatableName)) {
    lua_pushcfunction(L, [](lua_State* state) -> int {
      static_cast<T*>(lua_touserdata(state, 1))->~T();
      return 0;
    });
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  return object;
}

}  // namespace lua

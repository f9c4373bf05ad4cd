// Fuzz harness for rapidjson.decode: any bytes give a value or nil and a message, never a crash,
// and whatever decodes must encode and decode again.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/lua/modules/rapidjson_module.h"

namespace {

// One state for the whole run: inputs leave only garbage, which the collector takes as it goes.
lua_State* SharedState() {
  static lua_State* state = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_requiref(L, "rapidjson", lua::OpenRapidJson, 1);
    lua_pop(L, 1);
    return L;
  }();
  return state;
}

// Calls rapidjson.<function>(argument at the top) and leaves its two results.
void Call(lua_State* L, const char* function) {
  lua_getglobal(L, "rapidjson");
  lua_getfield(L, -1, function);
  lua_remove(L, -2);
  lua_insert(L, -2);
  if (lua_pcall(L, 1, 2, 0) != LUA_OK) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = SharedState();
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  Call(L, "decode");
  if (lua_isnil(L, -2)) {
    if (!lua_isstring(L, -1)) std::abort();
  } else {
    lua_pop(L, 1);
    Call(L, "encode");
    if (!lua_isstring(L, -2)) std::abort();
    lua_pop(L, 1);
    Call(L, "decode");
    if (lua_isnil(L, -2)) std::abort();
  }
  lua_settop(L, 0);
  return 0;
}

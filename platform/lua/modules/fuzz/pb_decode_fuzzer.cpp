// Fuzz harness for pb.decode: any bytes, read as each of the test messages, give a table or nil
// and a message, never a crash, and whatever decodes must encode and decode again.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/lua/modules/pb_module.h"

namespace {

constexpr const char* kMessages[] = {"dravel.test.Player",   "dravel.test.Node",
                                     "dravel.test.Scalars",  "dravel.legacy.Badge",
                                     "dravel.legacy.Gauges", "dravel.legacy.Extendable"};

// Calls pb.<function>(name, argument at the top) and leaves its two results.
void Call(lua_State* L, const char* function, const char* name) {
  lua_getglobal(L, "pb");
  lua_getfield(L, -1, function);
  lua_remove(L, -2);
  lua_pushstring(L, name);
  lua_rotate(L, -3, -1);
  if (lua_pcall(L, 2, 2, 0) != LUA_OK) std::abort();
}

// One state for the whole run, with the test descriptors loaded once.
lua_State* SharedState() {
  static lua_State* state = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_requiref(L, "pb", lua::OpenPb, 1);
    std::ifstream file(DRAVEL_PB_TEST_DESCRIPTORS, std::ios::binary);
    std::string descriptors((std::istreambuf_iterator<char>(file)), {});
    lua_getfield(L, -1, "load");
    lua_pushlstring(L, descriptors.data(), descriptors.size());
    if (lua_pcall(L, 1, 1, 0) != LUA_OK || !lua_toboolean(L, -1)) std::abort();
    lua_settop(L, 0);
    return L;
  }();
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = SharedState();
  for (const char* name : kMessages) {
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    Call(L, "decode", name);
    if (lua_isnil(L, -2)) {
      if (!lua_isstring(L, -1)) std::abort();
    } else {
      lua_pop(L, 1);
      Call(L, "encode", name);
      if (!lua_isstring(L, -2)) std::abort();
      lua_pop(L, 1);
      Call(L, "decode", name);
      if (lua_isnil(L, -2)) std::abort();
    }
    lua_settop(L, 0);
  }
  return 0;
}

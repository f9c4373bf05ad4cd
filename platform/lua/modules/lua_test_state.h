#pragma once

#include <lua.hpp>

#include <memory>
#include <string>

namespace lua {

// A Lua state for the module tests, with the standard libraries and the module opened as a global
// of the given name. Test thread only.
// same(a, b): deep equality of decoded values, metatables aside, integers and floats told apart.
inline constexpr const char* kDeepEqualLua = R"(
  function same(a, b)
    if type(a) ~= "table" or type(b) ~= "table" then
      return a == b and math.type(a) == math.type(b)
    end
    for k, v in pairs(a) do if not same(v, b[k]) then return false end end
    for k in pairs(b) do if a[k] == nil then return false end end
    return true
  end
)";

class LuaTestState {
 public:
  LuaTestState(const char* module, lua_CFunction opener) : state_(luaL_newstate()) {
    luaL_openlibs(get());
    luaL_requiref(get(), module, opener, 1);
    lua_pop(get(), 1);
  }

  lua_State* get() const { return state_.get(); }

  // Runs a chunk and answers its results through tostring, joined by "|"; a raised Lua error
  // answers "error: " and its message.
  std::string Eval(const std::string& chunk) const {
    lua_State* L = get();
    lua_settop(L, 0);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
      std::string message = "error: " + std::string(lua_tostring(L, -1));
      lua_settop(L, 0);
      return message;
    }
    std::string joined;
    for (int i = 1; i <= lua_gettop(L); ++i) {
      if (i > 1) joined += "|";
      joined += luaL_tolstring(L, i, nullptr);
      lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return joined;
  }

 private:
  struct Closer {
    void operator()(lua_State* L) const { lua_close(L); }
  };
  std::unique_ptr<lua_State, Closer> state_;
};

}  // namespace lua

#include "platform/lua/lua_error.h"

#include <exception>

#include "platform/reflect/error.h"

namespace lua {
namespace {

constexpr const char* kTracebackKey = "lua.traceback";

std::string& Prefix() {
  static std::string prefix(kDefaultHostErrorPrefix);
  return prefix;
}

}  // namespace

const std::string& HostErrorPrefix() {
  return Prefix();
}

void SetHostErrorPrefix(std::string prefix) {
  Prefix() = std::move(prefix);
}

namespace detail {

int RunGuarded(lua_State* L, int (*body)(lua_State*)) noexcept {
  // The text waits in static storage: no object of this frame may need destruction while the
  // body runs (a Lua API error inside it would jump over this frame) or while pushing.
  thread_local std::string message;
  bool withPosition = false;
  try {
    return body(L);
  } catch (const ScriptError& error) {
    message = error.what();
    withPosition = true;
  } catch (const reflect::ArgumentError& error) {
    // Arguments that do not fit are the script's mistake, not a failure of the host.
    message = error.what();
    withPosition = true;
  } catch (const PlainScriptError& error) {
    message = error.what();
  } catch (const std::exception& error) {
    message = HostErrorPrefix() + error.what();
  } catch (...) {
    message = HostErrorPrefix() + "unknown exception";
  }
  // Pushed outside the handlers: a memory error raised while pushing must not jump out of one.
  if (withPosition) luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  if (withPosition) lua_concat(L, 2);
  return kRaise;
}

int MessageHandler(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    lua_pushvalue(L, 1);
  } else if (lua_isnoneornil(L, 1)) {
    lua_pushstring(L, kUnknownErrorText);
  } else if (!luaL_callmeta(L, 1, "__tostring") || lua_type(L, -1) != LUA_TSTRING) {
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, nullptr, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
  return 1;
}

std::string TakeTraceback(lua_State* L) {
  std::string traceback;
  if (lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    traceback.assign(text, size);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
  return traceback;
}

}  // namespace detail
}  // namespace lua

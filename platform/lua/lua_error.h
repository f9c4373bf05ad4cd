#pragma once

#include <lua.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/traced_exception.h"

namespace lua {

// A Lua error that reached host code: what() is the error text ("main.lua:12: message"),
// traceback() the Lua stack at the point of failure ("stack traceback:\n\t..."), empty for
// errors found while loading a chunk. The engine log writes the traceback with the text.
class LuaError : public std::runtime_error, public engine::TracedException {
 public:
  LuaError(const std::string& message, std::string traceback)
      : std::runtime_error(message), traceback_(std::move(traceback)) {}
  const std::string& traceback() const { return traceback_; }
  const std::string& stackTrace() const override { return traceback_; }

 private:
  std::string traceback_;
};

// Hears every Lua error before host code sees it, and the layer's own reports (a state closed
// while host code still holds script functions). Main thread.
using ErrorHook = std::function<void(const std::string& message, const std::string& traceback)>;

// A misuse by the script (wrong arguments, an unknown member, a destroyed object): raised into
// Lua with the script's position in front ("main.lua:3: ..."), as luaL_error does.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error raised into Lua exactly as written, without position or prefix (a module that fails
// to load already names where).
class PlainScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text in front of every host failure raised into a script: what a C++ exception thrown
// by a host member becomes is HostErrorPrefix() + what(). The script error channel recognises
// host failures by it and may replace it. Main thread.
inline constexpr std::string_view kDefaultHostErrorPrefix = "[host] ";
const std::string& HostErrorPrefix();
void SetHostErrorPrefix(std::string prefix);

// The text of an error raised without a value (error(nil), error()).
inline constexpr const char* kUnknownErrorText = "Unknown Lua Error";

namespace detail {

// A body's answer meaning "the error value is on top of the stack: raise it".
inline constexpr int kRaise = -1;

// Runs `body` and turns every C++ exception into an error value pushed on the stack (and
// kRaise), so no exception leaves a frame Lua called.
int RunGuarded(lua_State* L, int (*body)(lua_State*)) noexcept;

// The lua_CFunction for `Body`. lua_error jumps over C++ frames without unwinding them, so it
// is called only here, after RunGuarded and every C++ object of the body are gone.
template <int (*Body)(lua_State*)>
int Trampoline(lua_State* L) {
  const int results = RunGuarded(L, Body);
  if (results == kRaise) return lua_error(L);
  return results;
}

// The message handler of every protected call the layer makes: keeps the error text and stores
// the traceback where TakeTraceback finds it.
int MessageHandler(lua_State* L);
std::string TakeTraceback(lua_State* L);

}  // namespace detail
}  // namespace lua

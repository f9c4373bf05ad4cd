#pragma once

#include <span>

#include "platform/lua/lua_function.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"

namespace Mox::Dravel {

// A script function taken from the environment; none when the name holds no function, or when
// there is no environment to read (no state, or the main script destroyed the one it ran in).
lua::LuaFunction ScriptFunction(const lua::LuaTable& env, const char* name);

// Calls a copy: the function may replace or clear the member holding it while it runs. A script
// error has gone through the error channel when it comes out of here as LuaError, for the
// engine's handler guard to log; a closed state only logs once.
inline void CallDelegate(const lua::LuaFunction function,
                         std::span<const reflect::Value> args = {}) {
  if (function) function.Invoke(args);
}

}  // namespace Mox::Dravel

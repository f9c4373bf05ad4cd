/*
 * Reads a name from a Lua table and unwraps the callable found there; a callable without a Lua
 * function behind it gives an empty result too.
 */
#include "launcher/script_functions.h"

#include "platform/reflect/convert.h"

namespace Mox::Dravel {

lua::LuaFunction ScriptFunction(const lua::LuaTable& env, const char* name) {
  if (!env.IsOpen()) return {};
  const reflect::Value value = env.Get(name);
  const reflect::Callable* callable = value.GetIf<reflect::Callable>();
  const lua::LuaFunction* function = callable ? lua::FunctionOf(*callable) : nullptr;
  return function ? *function : lua::LuaFunction();
}

}  // namespace Mox::Dravel

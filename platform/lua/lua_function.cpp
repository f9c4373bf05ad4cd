/*
 * Lets host code hold, call and compare Lua functions. A handle pushes its referenced function,
 * converts arguments and results through the stack helpers and runs the call under the message
 * handler that saves the traceback. Failures inside a call put the stack back first, then go to
 * the error hook and leave as LuaError. For use as a delegate the handle is wrapped in a functor,
 * and the same functor type is how a callable is later recognised as a script function.
 */
#include "platform/lua/lua_function.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/lua/env_context.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/lua_stack.h"

namespace lua {
namespace {

// The functor inside callables made from script functions, so FunctionOf can find the
// function again.
struct FunctionCallable {
  LuaFunction function;
  reflect::Value operator()(std::span<const reflect::Value> args) const {
    return function.Invoke(args);
  }
};

constexpr const char* kLateCallWarning =
    "a script function was called after its Lua state was closed; the call does nothing";

// A failure of the call itself (an argument or a result that cannot cross): reported and raised
// as a script error would be, so the host caller sees one kind of failure.
[[noreturn]] void ThrowCallFailure(const detail::EnvCore& core, const std::exception& error) {
  const std::string message = "a script function could not be called: " + std::string(error.what());
  core.Report(message, "");
  // The traceback is empty because the message handler never ran for this failure.
  throw LuaError(message, "");
}

// Reserves a slot for each argument and two spare ones before pushing. An argument that cannot
// cross throws with the earlier ones still on the stack, so the caller must reset it.
int PushedArguments(lua_State* L, std::span<const reflect::Value> args) {
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) {
    throw ScriptError("too many arguments");
  }
  for (const reflect::Value& arg : args) detail::PushValue(L, arg);
  return static_cast<int>(args.size());
}

}  // namespace

LuaFunction LuaFunction::FromStack(lua_State* L, int index) {
  return LuaFunction(detail::ReferenceTo(L, index, true));
}

FunctionIdentity LuaFunction::identity() const {
  if (!reference_) return {};
  return {reference_->core().get(), reference_->identity()};
}

bool LuaFunction::Push(lua_State* L) const {
  // A reference belongs to the registry of its own state and must not be looked up in another.
  if (!reference_ || reference_->core() != detail::Context::Of(L).core) return false;
  return reference_->Push(L);
}

std::vector<reflect::Value> LuaFunction::Call(std::span<const reflect::Value> args) const {
  if (!reference_) throw LuaError("call of an empty script function", "");
  const auto& core = reference_->core();
  if (!core->open.load()) throw LuaError("call of a script function whose state is closed", "");
  lua_State* L = core->state;
  const int base = lua_gettop(L);
  // The handler goes below the function, at base + 1, because lua_pcall takes its index. It stays
  // there after the call, so results begin at base + 2.
  lua_pushcfunction(L, &detail::MessageHandler);
  reference_->Push(L);
  int count = 0;
  try {
    count = PushedArguments(L, args);
  } catch (const std::exception& error) {
    lua_settop(L, base);
    ThrowCallFailure(*core, error);
  }
  if (lua_pcall(L, count, LUA_MULTRET, base + 1) != LUA_OK) {
    // Both texts are copied before the stack is reset, since the message pointer belongs to a Lua
    // string that may be collected once popped.
    const std::string message = lua_tostring(L, -1);
    const std::string traceback = detail::TakeTraceback(L);
    lua_settop(L, base);
    core->Report(message, traceback);
    throw LuaError(message, traceback);
  }
  std::vector<reflect::Value> results;
  const int top = lua_gettop(L);
  // With base 3 and top 6 the handler is at 4 and the results at 5 and 6: 6 - 3 - 1 = 2.
  results.reserve(static_cast<std::size_t>(top - base - 1));
  try {
    for (int i = base + 2; i <= top; ++i) results.push_back(detail::ToValue(L, i));
  } catch (const std::exception& error) {
    lua_settop(L, base);
    ThrowCallFailure(*core, error);
  }
  lua_settop(L, base);
  return results;
}

reflect::Value LuaFunction::Invoke(std::span<const reflect::Value> args) const {
  // An empty handle gives nil here, where Call would throw.
  if (!reference_) return {};
  if (!reference_->IsOpen()) {
    if (reference_->FirstLateCall()) engine::Debug::LogWarning(kLateCallWarning);
    return {};
  }
  std::vector<reflect::Value> results = Call(args);
  return results.empty() ? reflect::Value() : std::move(results.front());
}

reflect::Callable ToCallable(LuaFunction function) {
  if (!function) return {};
  return FunctionCallable{std::move(function)};
}

const LuaFunction* FunctionOf(const reflect::Callable& callable) {
  // The result points into the callable itself, so it is valid only while that callable lives
  // unchanged.
  const auto* target = callable.target<FunctionCallable>();
  return target == nullptr ? nullptr : &target->function;
}

FunctionIdentity IdentityOf(const reflect::Callable& callable) {
  const LuaFunction* function = FunctionOf(callable);
  return function == nullptr ? FunctionIdentity{} : function->identity();
}

bool SameFunction(const reflect::Callable& a, const reflect::Callable& b) {
  const FunctionIdentity identity = IdentityOf(a);
  // Callables that come from no script function all have the empty identity. Without the first
  // test any two of them would count as the same.
  return !identity.empty() && identity == IdentityOf(b);
}

}  // namespace lua

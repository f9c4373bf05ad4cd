#pragma once

#include <lua.hpp>

#include <compare>
#include <memory>
#include <span>
#include <vector>

#include "platform/lua/env_core.h"
#include "platform/reflect/value.h"

namespace lua {

// Who a script function is: equal for handles made from the same function of the same state,
// so a delegate can be removed by the function that added it.
struct FunctionIdentity {
  const void* state = nullptr;
  const void* function = nullptr;

  bool empty() const { return function == nullptr; }
  friend auto operator<=>(const FunctionIdentity&, const FunctionIdentity&) = default;
};

// A Lua function held by host code through a registry reference. Calls on the main thread;
// copies and the last release on any thread (the release waits in the queue for Tick).
class LuaFunction {
 public:
  LuaFunction() = default;
  // The function at `index` of the main thread's stack.
  static LuaFunction FromStack(lua_State* L, int index);

  explicit operator bool() const { return reference_ != nullptr; }
  // Its state is still open.
  bool IsOpen() const { return reference_ && reference_->IsOpen(); }
  FunctionIdentity identity() const;

  // A call whose caller takes the results. Any failure (a Lua error, an argument or a result
  // that cannot cross) goes to the error hook, with the Lua stack already back as it was, and is
  // then thrown as LuaError. A call into a closed state throws LuaError unreported.
  std::vector<reflect::Value> Call(std::span<const reflect::Value> args) const;
  // A delegate's call: the first result (nil without one), failures as Call. After the state
  // closed the call does nothing and is logged once: a holder outliving the state is no error
  // of the script.
  reflect::Value Invoke(std::span<const reflect::Value> args) const;

  // Pushes the function on a stack of its own state; false (nothing pushed) once the state is
  // closed or for another state.
  bool Push(lua_State* L) const;

  friend bool operator==(const LuaFunction& a, const LuaFunction& b) {
    return a.identity() == b.identity();
  }

 private:
  explicit LuaFunction(std::shared_ptr<detail::Reference> reference)
      : reference_(std::move(reference)) {}

  std::shared_ptr<detail::Reference> reference_;
};

// A callable Value calling the function with delegate semantics (LuaFunction::Invoke), so any
// reflect parameter of std::function type accepts a script function. A script error comes out
// of the callable as LuaError.
reflect::Callable ToCallable(LuaFunction function);
// The script function behind a callable made by ToCallable, or null.
const LuaFunction* FunctionOf(const reflect::Callable& callable);
// The identity of a callable made from a script function; empty for any other callable.
FunctionIdentity IdentityOf(const reflect::Callable& callable);
// Both callables were made from the same script function.
bool SameFunction(const reflect::Callable& a, const reflect::Callable& b);

}  // namespace lua

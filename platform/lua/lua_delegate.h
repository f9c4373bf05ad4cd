#pragma once

#include <array>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/lua/lua_function.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/value.h"

namespace lua {

template <class Signature>
class Delegate;

// A host delegate that may come from a script function: callable like std::function<R(A...)>,
// and equal to another delegate made from the same script function (remove-by-identity). An
// empty delegate does nothing and returns R{}, as does a result that does not convert; a failing
// script call is reported through the error hook and then thrown as LuaError. Call on the main
// thread.
template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;
  explicit Delegate(reflect::Callable callable,
                    const reflect::Registry& registry = reflect::Registry::Global())
      : callable_(std::move(callable)), registry_(&registry) {}
  explicit Delegate(LuaFunction function,
                    const reflect::Registry& registry = reflect::Registry::Global())
      : Delegate(ToCallable(std::move(function)), registry) {}

  explicit operator bool() const { return static_cast<bool>(callable_); }
  const reflect::Callable& callable() const { return callable_; }
  FunctionIdentity identity() const { return IdentityOf(callable_); }

  R operator()(A... args) const {
    if (!callable_) return Default();
    const std::array<reflect::Value, sizeof...(A)> values{
        reflect::ToValueIn(std::forward<A>(args), *registry_)...};
    reflect::Value result = callable_(values);
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      try {
        return R(reflect::FromValueIn<std::remove_cvref_t<R>>(result, *registry_));
      } catch (const reflect::Error&) {
        return Default();
      }
    }
  }

  // Two empty delegates are equal; other callables than script functions equal none.
  friend bool operator==(const Delegate& a, const Delegate& b) {
    if (!a.callable_ || !b.callable_) return !a.callable_ && !b.callable_;
    return SameFunction(a.callable_, b.callable_);
  }

 private:
  static R Default() {
    if constexpr (!std::is_void_v<R>) return R{};
  }

  reflect::Callable callable_;
  const reflect::Registry* registry_ = &reflect::Registry::Global();
};

// A std::function calling a script function; SameFunction tells whether two came from the same
// script function.
template <class Signature>
std::function<Signature> MakeFunction(
    LuaFunction function, const reflect::Registry& registry = reflect::Registry::Global()) {
  if (!function) return {};
  return Delegate<Signature>(std::move(function), registry);
}

template <class Signature>
bool SameFunction(const std::function<Signature>& a, const std::function<Signature>& b) {
  const auto* first = a.template target<Delegate<Signature>>();
  const auto* second = b.template target<Delegate<Signature>>();
  return first != nullptr && second != nullptr && *first && *first == *second;
}

}  // namespace lua

namespace reflect {

// A member taking a lua::Delegate accepts a script function (or nil for an empty delegate) and
// keeps its identity.
template <class R, class... A>
struct Convert<lua::Delegate<R(A...)>> {
  static constexpr ArgKind kKind = ArgKind::Function;
  static constexpr bool kNullable = true;
  static bool Accepts(const Value& value) { return Convert<Callable>::Accepts(value); }
  static lua::Delegate<R(A...)> FromValue(const Value& value,
                                          const Registry& registry = Registry::Global()) {
    return lua::Delegate<R(A...)>(Convert<Callable>::FromValue(value), registry);
  }
  static Value ToValue(const lua::Delegate<R(A...)>& delegate) { return delegate.callable(); }
};

}  // namespace reflect

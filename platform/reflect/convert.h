#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/reflect/error.h"
#include "platform/reflect/member.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/type.h"
#include "platform/reflect/value.h"

namespace reflect {

// Convert<T> moves one C++ type in and out of Value; registered members use it for every
// parameter, result, field and property. Built in: bool, integers, float, double, std::string,
// std::string_view and const char* (views into the argument: parameters only), enums (as
// integers), Value, ObjectRef, Callable, List, Map, registered classes (by reference T&, by
// pointer T*, by value as an owned copy), std::shared_ptr<T>, std::vector<T>,
// std::map/std::unordered_map<std::string, T>, std::optional<T> and std::function<R(A...)>.
//
// To move your own type, specialise in namespace reflect:
//
//   template <>
//   struct Convert<engine::Vector3> {
//     static constexpr ArgKind kKind = ArgKind::Map;    // what overload matching sees
//     static bool Accepts(const Value& value);          // would FromValue succeed?
//     static engine::Vector3 FromValue(const Value& value);    // throws ArgumentError
//     static Value ToValue(const engine::Vector3& vector);
//   };
//
// kKind defaults to ArgKind::Any. Optional: `static constexpr bool kNullable` (nil accepted),
// `using RegisteredType = X;` (parameters show X's registered name), and a trailing
// `const Registry&` parameter on FromValue/ToValue when the conversion needs the registry the
// member was registered in (host objects do).
//
// Declare a specialisation in the header that declares the type: a class type without one is
// taken for a registered host object, so every file must see the same Convert.
template <class T>
struct Convert;

template <class T>
ObjectRef Reference(T* object, const Registry& registry = Registry::Global());

namespace detail {

template <class C>
constexpr ArgKind KindOf() {
  if constexpr (requires { C::kKind; }) {
    return C::kKind;
  } else {
    return ArgKind::Any;
  }
}

template <class C>
constexpr bool NullableOf() {
  if constexpr (requires { C::kNullable; }) {
    return C::kNullable;
  } else {
    return false;
  }
}

[[noreturn]] void ThrowExpected(std::string_view expected, const Value& got);
[[noreturn]] void ThrowArgument(std::size_t index, const Overload* overload, const Error& error);
[[noreturn]] void ThrowUnregistered(const std::type_info& type);
std::string RegisteredName(const Registry& registry, std::type_index type);
// The value as an integer: integers, and numbers with no fraction that fit.
std::optional<std::int64_t> IntegerOf(const Value& value);
[[noreturn]] void ThrowOutOfRange(std::int64_t value);
// An object whose type is `target` or derives from it (alive or not).
bool IsObjectOf(const Value& value, std::type_index target);
// The object as a pointer to `target`: null for nil or a dead object; ArgumentError for any
// other value.
void* ObjectAs(const Value& value, std::type_index target, const Registry& registry);
// As ObjectAs, but nil and dead objects are ArgumentErrors too.
void* ObjectRequired(const Value& value, std::type_index target, const Registry& registry);
// The shared owner of an object value (its owner, or its locked life), or null.
std::shared_ptr<void> SharedOwnerOf(const Value& value);

}  // namespace detail

// Conversions through the right Convert, passing the registry when the conversion wants it.
template <class T>
decltype(auto) FromValueIn(const Value& value, const Registry& registry) {
  using C = Convert<T>;
  if constexpr (requires { C::FromValue(value, registry); }) {
    return C::FromValue(value, registry);
  } else {
    return C::FromValue(value);
  }
}

template <class X>
Value ToValueIn(X&& x, const Registry& registry) {
  using C = Convert<std::decay_t<X>>;
  if constexpr (requires { C::ToValue(std::forward<X>(x), registry); }) {
    return C::ToValue(std::forward<X>(x), registry);
  } else {
    return C::ToValue(std::forward<X>(x));
  }
}

template <class T>
decltype(auto) FromValue(const Value& value) {
  return FromValueIn<T>(value, Registry::Global());
}

template <class X>
Value ToValue(X&& x) {
  return ToValueIn(std::forward<X>(x), Registry::Global());
}

// A reference to a host object, typed by its registered dynamic type when it has one (the
// pointer then addresses the whole object). Objects shared-owned through
// enable_shared_from_this get life tracking. Error when neither type is registered.
template <class T>
ObjectRef Reference(T* object, const Registry& registry) {
  using U = std::remove_const_t<T>;
  ObjectRef ref;
  if (object == nullptr) return ref;
  U* typed = const_cast<U*>(object);
  ref.pointer = typed;
  ref.type = registry.Find(std::type_index(typeid(U)));
  if constexpr (std::is_polymorphic_v<U>) {
    void* whole = dynamic_cast<void*>(typed);
    const Type* dynamic = registry.Find(std::type_index(typeid(*typed)));
    if (dynamic != nullptr && dynamic->UpcastTo(whole, std::type_index(typeid(U))) != nullptr) {
      ref.pointer = whole;
      ref.type = dynamic;
    }
  }
  if (ref.type == nullptr) detail::ThrowUnregistered(typeid(U));
  if constexpr (requires { typed->weak_from_this(); }) ref.life = typed->weak_from_this();
  return ref;
}

// The referenced object as a T, or null when it is dead or not a T.
template <class T>
T* As(const ObjectRef& ref) {
  if (ref.type == nullptr || !ref.IsAlive()) return nullptr;
  return static_cast<T*>(ref.type->UpcastTo(ref.pointer, std::type_index(typeid(T))));
}

template <class T>
std::shared_ptr<T> SharedAs(const ObjectRef& ref) {
  T* object = As<T>(ref);
  if (object == nullptr) return nullptr;
  std::shared_ptr<void> owner = ref.owner ? ref.owner : ref.life.lock();
  return owner ? std::shared_ptr<T>(owner, object) : nullptr;
}

template <>
struct Convert<bool> {
  static constexpr ArgKind kKind = ArgKind::Boolean;
  static bool Accepts(const Value& value) { return value.GetIf<bool>() != nullptr; }
  static bool FromValue(const Value& value) {
    if (const bool* b = value.GetIf<bool>()) return *b;
    detail::ThrowExpected("boolean", value);
  }
  static Value ToValue(bool b) { return b; }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct Convert<T> {
  static constexpr ArgKind kKind = ArgKind::Integer;
  static bool Accepts(const Value& value) { return detail::IntegerOf(value).has_value(); }
  static T FromValue(const Value& value) {
    const std::optional<std::int64_t> integer = detail::IntegerOf(value);
    if (!integer) detail::ThrowExpected("integer", value);
    // 64-bit types keep the bit pattern, as script integers wrap.
    if constexpr (sizeof(T) < sizeof(std::int64_t)) {
      constexpr auto kMin = static_cast<std::int64_t>(std::numeric_limits<T>::min());
      constexpr auto kMax = static_cast<std::int64_t>(std::numeric_limits<T>::max());
      if (*integer < kMin || *integer > kMax) detail::ThrowOutOfRange(*integer);
    }
    return static_cast<T>(*integer);
  }
  static Value ToValue(T x) { return static_cast<std::int64_t>(x); }
};

template <std::floating_point T>
struct Convert<T> {
  static constexpr ArgKind kKind = ArgKind::Number;
  static bool Accepts(const Value& value) {
    return value.GetIf<double>() != nullptr || value.GetIf<std::int64_t>() != nullptr;
  }
  static T FromValue(const Value& value) {
    if (!Accepts(value)) detail::ThrowExpected("number", value);
    return static_cast<T>(value.AsNumber());
  }
  static Value ToValue(T x) { return static_cast<double>(x); }
};

template <class T>
requires std::is_enum_v<T>
struct Convert<T> {
  static constexpr ArgKind kKind = ArgKind::Integer;
  using RegisteredType = T;
  static bool Accepts(const Value& value) { return detail::IntegerOf(value).has_value(); }
  static T FromValue(const Value& value) {
    return static_cast<T>(Convert<std::underlying_type_t<T>>::FromValue(value));
  }
  static Value ToValue(T x) { return static_cast<std::int64_t>(x); }
};

template <>
struct Convert<std::string> {
  static constexpr ArgKind kKind = ArgKind::String;
  static bool Accepts(const Value& value) { return value.GetIf<std::string>() != nullptr; }
  static const std::string& FromValue(const Value& value) {
    if (const std::string* s = value.GetIf<std::string>()) return *s;
    detail::ThrowExpected("string", value);
  }
  static Value ToValue(std::string s) { return s; }
};

template <>
struct Convert<std::string_view> {
  static constexpr ArgKind kKind = ArgKind::String;
  static bool Accepts(const Value& value) { return Convert<std::string>::Accepts(value); }
  static std::string_view FromValue(const Value& value) {
    return Convert<std::string>::FromValue(value);
  }
  static Value ToValue(std::string_view s) { return s; }
};

template <>
struct Convert<const char*> {
  static constexpr ArgKind kKind = ArgKind::String;
  static constexpr bool kNullable = true;
  static bool Accepts(const Value& value) {
    return value.IsNil() || Convert<std::string>::Accepts(value);
  }
  static const char* FromValue(const Value& value) {
    return value.IsNil() ? nullptr : Convert<std::string>::FromValue(value).c_str();
  }
  static Value ToValue(const char* s) { return s == nullptr ? Value() : Value(s); }
};

template <>
struct Convert<Value> {
  static constexpr bool kNullable = true;
  static bool Accepts(const Value&) { return true; }
  static const Value& FromValue(const Value& value) { return value; }
  static Value ToValue(Value value) { return value; }
};

template <>
struct Convert<ObjectRef> {
  static constexpr ArgKind kKind = ArgKind::Object;
  static constexpr bool kNullable = true;
  static bool Accepts(const Value& value) { return value.IsNil() || value.IsObject(); }
  static ObjectRef FromValue(const Value& value) {
    if (value.IsNil()) return {};
    if (const ObjectRef* ref = value.GetObject()) return *ref;
    detail::ThrowExpected("object", value);
  }
  static Value ToValue(ObjectRef ref) { return ref; }
};

template <>
struct Convert<Callable> {
  static constexpr ArgKind kKind = ArgKind::Function;
  static constexpr bool kNullable = true;
  static bool Accepts(const Value& value) {
    return value.IsNil() || value.GetIf<Callable>() != nullptr;
  }
  static Callable FromValue(const Value& value) {
    if (value.IsNil()) return {};
    if (const Callable* function = value.GetIf<Callable>()) return *function;
    detail::ThrowExpected("function", value);
  }
  static Value ToValue(Callable function) { return function; }
};

template <>
struct Convert<List> {
  static constexpr ArgKind kKind = ArgKind::List;
  static bool Accepts(const Value& value) { return value.GetIf<List>() != nullptr; }
  static const List& FromValue(const Value& value) {
    if (const List* list = value.GetIf<List>()) return *list;
    detail::ThrowExpected("list", value);
  }
  static Value ToValue(List list) { return list; }
};

template <>
struct Convert<Map> {
  static constexpr ArgKind kKind = ArgKind::Map;
  static bool Accepts(const Value& value) { return value.GetIf<Map>() != nullptr; }
  static const Map& FromValue(const Value& value) {
    if (const Map* map = value.GetIf<Map>()) return *map;
    detail::ThrowExpected("map", value);
  }
  static Value ToValue(Map map) { return map; }
};

// A registered class: parameters bind to the object itself (T&, const T&) or take a copy (T);
// an lvalue result becomes a reference to it, an rvalue result an owned copy.
template <class T>
requires std::is_class_v<T>
struct Convert<T> {
  static constexpr ArgKind kKind = ArgKind::Object;
  using RegisteredType = T;
  static bool Accepts(const Value& value) {
    return detail::IsObjectOf(value, typeid(T)) && value.GetObject()->IsAlive();
  }
  static T& FromValue(const Value& value, const Registry& registry = Registry::Global()) {
    return *static_cast<T*>(detail::ObjectRequired(value, typeid(T), registry));
  }
  static Value ToValue(T& object, const Registry& registry = Registry::Global()) {
    return Reference(&object, registry);
  }
  static Value ToValue(const T& object, const Registry& registry = Registry::Global()) {
    return Reference(&object, registry);
  }
  static Value ToValue(T&& object, const Registry& registry =
                                       Registry::Global()) requires std::move_constructible<T> {
    auto owner = std::make_shared<T>(std::move(object));
    ObjectRef ref = Reference(owner.get(), registry);
    ref.owner = std::move(owner);
    return ref;
  }
};

// A registered class by pointer: nil and dead objects arrive as null.
template <class T>
struct Convert<T*> {
  using U = std::remove_const_t<T>;
  static constexpr ArgKind kKind = ArgKind::Object;
  static constexpr bool kNullable = true;
  using RegisteredType = U;
  static bool Accepts(const Value& value) {
    return value.IsNil() || detail::IsObjectOf(value, typeid(U));
  }
  static T* FromValue(const Value& value, const Registry& registry = Registry::Global()) {
    return static_cast<U*>(detail::ObjectAs(value, typeid(U), registry));
  }
  static Value ToValue(T* object, const Registry& registry = Registry::Global()) {
    return Reference(object, registry);
  }
};

// Shared ownership crosses both ways: a result keeps its owner in the reference; a parameter
// receives the owner of a shared-owned object (ArgumentError for one owned otherwise).
template <class T>
struct Convert<std::shared_ptr<T>> {
  using U = std::remove_const_t<T>;
  static constexpr ArgKind kKind = ArgKind::Object;
  static constexpr bool kNullable = true;
  using RegisteredType = U;
  static bool Accepts(const Value& value) { return Convert<T*>::Accepts(value); }
  static std::shared_ptr<T> FromValue(const Value& value,
                                      const Registry& registry = Registry::Global()) {
    U* object = static_cast<U*>(detail::ObjectAs(value, typeid(U), registry));
    if (object == nullptr) return nullptr;
    std::shared_ptr<void> owner = detail::SharedOwnerOf(value);
    if (!owner)
      detail::ThrowExpected("shared-owned " + detail::RegisteredName(registry, typeid(U)), value);
    return std::shared_ptr<T>(std::move(owner), object);
  }
  static Value ToValue(std::shared_ptr<T> object, const Registry& registry = Registry::Global()) {
    ObjectRef ref = Reference(object.get(), registry);
    ref.owner = std::const_pointer_cast<U>(std::move(object));
    return ref;
  }
};

template <class T>
struct Convert<std::optional<T>> {
  static constexpr ArgKind kKind = detail::KindOf<Convert<T>>();
  static constexpr bool kNullable = true;
  static bool Accepts(const Value& value) { return value.IsNil() || Convert<T>::Accepts(value); }
  static std::optional<T> FromValue(const Value& value,
                                    const Registry& registry = Registry::Global()) {
    if (value.IsNil()) return std::nullopt;
    return std::optional<T>(T(FromValueIn<T>(value, registry)));
  }
  static Value ToValue(std::optional<T> x, const Registry& registry = Registry::Global()) {
    return x ? ToValueIn(std::move(*x), registry) : Value();
  }
};

template <class T>
struct Convert<std::vector<T>> {
  static constexpr ArgKind kKind = ArgKind::List;
  static bool Accepts(const Value& value) {
    const List* list = value.GetIf<List>();
    if (list == nullptr) return false;
    for (const Value& element : *list) {
      if (!Convert<T>::Accepts(element)) return false;
    }
    return true;
  }
  static std::vector<T> FromValue(const Value& value,
                                  const Registry& registry = Registry::Global()) {
    const List* list = value.GetIf<List>();
    if (list == nullptr) detail::ThrowExpected("list", value);
    std::vector<T> result;
    result.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      try {
        result.push_back(T(FromValueIn<T>((*list)[i], registry)));
      } catch (const Error& error) {
        throw ArgumentError("element " + std::to_string(i + 1) + ": " + error.what());
      }
    }
    return result;
  }
  static Value ToValue(std::vector<T> x, const Registry& registry = Registry::Global()) {
    List list;
    list.reserve(x.size());
    for (auto&& element : x) {
      if constexpr (std::is_same_v<T, bool>) {
        list.emplace_back(static_cast<bool>(element));
      } else {
        list.push_back(ToValueIn(std::move(element), registry));
      }
    }
    return list;
  }
};

namespace detail {

// std::map and std::unordered_map keyed by string, to and from Map.
template <class M>
struct StringMapConvert {
  using T = typename M::mapped_type;
  static constexpr ArgKind kKind = ArgKind::Map;
  static bool Accepts(const Value& value) {
    const Map* map = value.GetIf<Map>();
    if (map == nullptr) return false;
    for (const auto& [key, element] : *map) {
      if (!Convert<T>::Accepts(element)) return false;
    }
    return true;
  }
  static M FromValue(const Value& value, const Registry& registry = Registry::Global()) {
    const Map* map = value.GetIf<Map>();
    if (map == nullptr) ThrowExpected("map", value);
    M result;
    for (const auto& [key, element] : *map) {
      try {
        result.emplace(key, T(FromValueIn<T>(element, registry)));
      } catch (const Error& error) {
        throw ArgumentError("entry " + key + ": " + error.what());
      }
    }
    return result;
  }
  static Value ToValue(M x, const Registry& registry = Registry::Global()) {
    Map map;
    for (auto& [key, element] : x) map.Set(key, ToValueIn(std::move(element), registry));
    return map;
  }
};

template <class A>
using Holder = decltype(FromValueIn<std::remove_cvref_t<A>>(std::declval<const Value&>(),
                                                            std::declval<const Registry&>()));

// One argument converted for a parameter of type A; the error names the argument and member.
template <class A>
Holder<A> ConvertArgument(const Value& value, const Registry& registry, std::size_t index,
                          const Overload* overload) {
  try {
    return FromValueIn<std::remove_cvref_t<A>>(value, registry);
  } catch (const Error& error) {
    ThrowArgument(index, overload, error);
  }
}

template <class... A, std::size_t... I>
std::tuple<Holder<A>...> ConvertArguments([[maybe_unused]] std::span<const Value> args,
                                          [[maybe_unused]] const Registry& registry,
                                          [[maybe_unused]] const Overload* overload,
                                          std::index_sequence<I...>) {
  // Braced initialisation converts left to right.
  return std::tuple<Holder<A>...>{ConvertArgument<A>(args[I], registry, I, overload)...};
}

// Converts `args` (already counted) for parameters A..., calls `call` with them and converts
// what it returns.
template <class R, class... A, class Call>
Value InvokeConverted(const Call& call, std::span<const Value> args, const Registry& registry,
                      const Overload* overload) {
  auto converted =
      ConvertArguments<A...>(args, registry, overload, std::index_sequence_for<A...>{});
  if constexpr (std::is_void_v<R>) {
    std::apply(call, std::move(converted));
    return Value();
  } else {
    return ToValueIn(std::apply(call, std::move(converted)), registry);
  }
}

[[noreturn]] void ThrowFunctionArity(std::size_t expected, std::size_t got);

}  // namespace detail

template <class T>
struct Convert<std::map<std::string, T>> : detail::StringMapConvert<std::map<std::string, T>> {};

template <class T>
struct Convert<std::unordered_map<std::string, T>>
    : detail::StringMapConvert<std::unordered_map<std::string, T>> {};

// Delegates: a callable Value becomes a std::function that converts its arguments to Values and
// its result back; a host std::function becomes a callable Value converting the other way.
template <class R, class... A>
struct Convert<std::function<R(A...)>> {
  static constexpr ArgKind kKind = ArgKind::Function;
  static constexpr bool kNullable = true;
  static bool Accepts(const Value& value) { return Convert<Callable>::Accepts(value); }
  static std::function<R(A...)> FromValue(const Value& value,
                                          const Registry& registry = Registry::Global()) {
    Callable callable = Convert<Callable>::FromValue(value);
    if (!callable) return {};
    return [callable = std::move(callable), registry = &registry](A... args) -> R {
      const std::array<Value, sizeof...(A)> values{ToValueIn(std::forward<A>(args), *registry)...};
      Value result = callable(values);
      if constexpr (!std::is_void_v<R>) {
        return R(FromValueIn<std::remove_cvref_t<R>>(result, *registry));
      }
    };
  }
  static Value ToValue(std::function<R(A...)> function,
                       const Registry& registry = Registry::Global()) {
    if (!function) return Value();
    return Callable([function = std::move(function),
                     registry = &registry](std::span<const Value> args) -> Value {
      if (args.size() != sizeof...(A)) detail::ThrowFunctionArity(sizeof...(A), args.size());
      return detail::InvokeConverted<R, A...>(function, args, *registry, nullptr);
    });
  }
};

}  // namespace reflect

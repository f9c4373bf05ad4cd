/*
 * Turns typed C++ members into functions that take an Overload or Property, a void* object and
 * untyped arguments. Each thunk reads its function or member pointer back from the capture, so its
 * template arguments have to agree with what was stored. InvokeMethod converts a span of Values
 * and throws when the count is wrong, while InvokeMethodDirect reads an ArgumentSource and returns
 * false before calling anything, which leaves the caller free to use the first. Getters likewise
 * come in pairs, one returning a Value and one writing to a ResultSink.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/reflect/convert.h"
#include "platform/reflect/error.h"
#include "platform/reflect/member.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/type.h"
#include "platform/reflect/value.h"

// The type-erased entry points Class<T> stores for each member: plain function templates, so a
// call is one indirect jump to code that knows every C++ type involved.
namespace reflect::detail {

// Carries a parameter pack as a single type, so a signature can expose it as an alias and
// SplitFirst can take it apart again.
template <class... A>
struct TypeList {};

// Has no definition for an empty list, so binding a function without parameters as an extension
// method fails to compile.
template <class List>
struct SplitFirst;
template <class First_, class... Rest>
struct SplitFirst<TypeList<First_, Rest...>> {
  using First = First_;
  using Others = TypeList<Rest...>;
};

// Params lists every parameter as declared. For an extension method that includes the object,
// which comes first.
template <class R, class... A>
struct FreeSignature {
  using Return = R;
  using Params = TypeList<A...>;
  static constexpr bool kMemberPointer = false;
};

// The object is not part of Params here, since the class supplies it; kMemberPointer tells this
// layout from the free one.
template <class R, class C, class... A>
struct MemberSignature {
  using Return = R;
  using Class = C;
  using Params = TypeList<A...>;
  static constexpr bool kMemberPointer = true;
};

// What a function pointer, member function pointer or lambda takes and returns.
template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> : FreeSignature<R, A...> {};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : FreeSignature<R, A...> {};
// const and noexcept are both part of a member pointer's type, so each combination needs its own
// specialization. Ref-qualified and volatile member functions match none of them and do not
// compile.
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : MemberSignature<R, C, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : MemberSignature<R, C, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : MemberSignature<R, C, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : MemberSignature<R, C, A...> {};

// Drops the closure class L, so that a lambda looks like a free function: one taking (Widget&,
// int) gets TypeList<Widget&, int>, with the object first, and not a member signature on its own
// closure.
template <class M>
struct CallOperatorSignature;
template <class R, class L, class... A>
struct CallOperatorSignature<R (L::*)(A...)> : FreeSignature<R, A...> {};
template <class R, class L, class... A>
struct CallOperatorSignature<R (L::*)(A...) const> : FreeSignature<R, A...> {};
template <class R, class L, class... A>
struct CallOperatorSignature<R (L::*)(A...) noexcept> : FreeSignature<R, A...> {};
template <class R, class L, class... A>
struct CallOperatorSignature<R (L::*)(A...) const noexcept> : FreeSignature<R, A...> {};

// Naming &F::operator() works only for a single, non-template call operator. A generic lambda or a
// functor with overloads fails the constraint and has no Signature.
template <class F>
requires requires {
  &F::operator();
}
struct Signature<F> : CallOperatorSignature<decltype(&F::operator())> {};

// The name a parameter or result shows: the registered type's, else the kind's.
template <class T>
std::string TypeNameOf(const Registry& registry) {
  if constexpr (std::is_void_v<T>) {
    return "void";
  } else {
    using C = Convert<std::remove_cvref_t<T>>;
    if constexpr (requires { typename C::RegisteredType; }) {
      // The name is looked up once and returned as a string, so a type registered after this call
      // still shows its kind's name in strings made earlier.
      if (const Type* type = registry.Find<typename C::RegisteredType>()) return type->FullName();
    }
    return std::string(ArgKindName(KindOf<C>()));
  }
}

// Needs no registry, unlike TypeNameOf: the type_info identifies the C++ type even while it is
// unregistered. Null means void, or a type whose Convert names no RegisteredType.
template <class T>
const std::type_info* RegisteredTypeOf() {
  if constexpr (std::is_void_v<T>) {
    return nullptr;
  } else {
    using C = Convert<std::remove_cvref_t<T>>;
    if constexpr (requires { typename C::RegisteredType; }) {
      return &typeid(typename C::RegisteredType);
    } else {
      return nullptr;
    }
  }
}

template <class A>
Parameter MakeParameter(const Registry& registry) {
  using C = Convert<std::remove_cvref_t<A>>;
  Parameter parameter;
  parameter.typeName = TypeNameOf<A>(registry);
  parameter.kind = KindOf<C>();
  parameter.nullable = NullableOf<C>();
  // Stored as a plain pointer, so code that does not know A can still ask whether a Value would
  // convert.
  parameter.accepts = &C::Accepts;
  parameter.registeredType = RegisteredTypeOf<A>();
  return parameter;
}

[[noreturn]] void ThrowArity(const Overload& overload, std::size_t got);
[[noreturn]] void ThrowNoSelf(std::string_view member);
[[noreturn]] void ThrowValue(const Property& property, const Error& error);
// What a call with Values of a raw-state method meets.
[[noreturn]] void ThrowRawCall(const Method& method);
Value RefuseValues(const Overload& overload, void* self, std::span<const Value> args);

// The object an extension method takes first, as that parameter wants it.
template <class Self, class T>
decltype(auto) SelfAs(void* self) {
  // A cast from void* cannot adjust for base classes, so self has to point at the T part of the
  // object already.
  T* object = static_cast<T*>(self);
  // For a first parameter of Widget* the pointer itself is passed. For Widget& or const Widget&
  // the result is a reference to the object, so nothing is copied.
  if constexpr (std::is_pointer_v<Self>) {
    return object;
  } else {
    return *object;
  }
}

// Calls an instance member: a member function pointer on the object, or a function taking the
// object first.
template <class T, class F, class... X>
decltype(auto) CallBound(const F& function, void* self, X&&... x) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    // The cast goes to T even when the member belongs to a base of T, because a base's member
    // pointer can be applied to a derived object. decltype(auto) lets a returned reference stay a
    // reference.
    return (static_cast<T*>(self)->*function)(std::forward<X>(x)...);
  } else {
    using Self = typename SplitFirst<typename Signature<F>::Params>::First;
    return function(SelfAs<Self, T>(self), std::forward<X>(x)...);
  }
}

// A holds only the parameters a caller supplies, never the object: for an extension method
// (Widget&, int) it is just int, and one argument is expected.
template <class T, class F, bool kStatic, class R, class... A>
Value InvokeMethod(const Overload& overload, void* self, std::span<const Value> args) {
  // The count is settled before the object check and before any conversion, so a call that is
  // wrong in several ways reports the count.
  if (args.size() != sizeof...(A)) ThrowArity(overload, args.size());
  const F& function = overload.capture.As<F>();
  if constexpr (kStatic) {
    return InvokeConverted<R, A...>(function, args, overload.registry(), &overload);
  } else {
    if (self == nullptr) ThrowNoSelf(overload.method->DisplayName());
    // Hides the object from InvokeConverted, which then treats static and instance methods alike.
    // The captured reference and pointer are needed only until this call returns.
    auto call = [&function, self](auto&&... a) -> decltype(auto) {
      return CallBound<T>(function, self, std::forward<decltype(a)>(a)...);
    };
    return InvokeConverted<R, A...>(call, args, overload.registry(), &overload);
  }
}

// A parameter a direct thunk reads from an ArgumentSource, and what it holds the argument in.
template <class A>
struct DirectArgument {
  // Any type without a specialization below ends up here and makes kAllDirect false for the whole
  // signature, however simple the other parameters are.
  static constexpr bool kDirect = false;
};
template <>
struct DirectArgument<bool> {
  static constexpr bool kDirect = true;
  using Holder = bool;
  static bool Read(const ArgumentSource& source, std::size_t index, bool& out) {
    return source.Boolean(index, out);
  }
};
// Character types are integral as well, so a char parameter reads from an integer and not from a
// string.
template <std::integral I>
requires(!std::same_as<I, bool>) struct DirectArgument<I> {
  static constexpr bool kDirect = true;
  using Holder = I;
  static bool Read(const ArgumentSource& source, std::size_t index, I& out) {
    std::int64_t integer = 0;
    if (!source.Integer(index, integer)) return false;
    // Out of range takes the general path, which reports it; 64-bit types keep the bit pattern.
    if constexpr (sizeof(I) < sizeof(std::int64_t)) {
      // Both limits of a narrower type fit in 64 bits, so the comparison is exact. For
      // std::uint8_t, 255 passes while 256 and -1 return false with out untouched.
      if (integer < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
          integer > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
        return false;
      }
    }
    // With no range check for 64-bit types, -1 read for a std::uint64_t becomes
    // 18446744073709551615.
    out = static_cast<I>(integer);
    return true;
  }
};
template <std::floating_point F>
struct DirectArgument<F> {
  static constexpr bool kDirect = true;
  using Holder = F;
  static bool Read(const ArgumentSource& source, std::size_t index, F& out) {
    double number = 0;
    if (!source.Number(index, number)) return false;
    // A float parameter receives the number rounded to float precision; losing digits is no reason
    // to decline, unlike an integer out of range.
    out = static_cast<F>(number);
    return true;
  }
};
template <class E>
requires std::is_enum_v<E>
struct DirectArgument<E> {
  static constexpr bool kDirect = true;
  using Holder = E;
  static bool Read(const ArgumentSource& source, std::size_t index, E& out) {
    std::underlying_type_t<E> underlying{};
    // Goes through the underlying type's reader and so inherits its range check: an enum over
    // std::uint8_t refuses 300. A value in range that matches no enumerator is still accepted.
    if (!DirectArgument<std::underlying_type_t<E>>::Read(source, index, underlying)) return false;
    out = static_cast<E>(underlying);
    return true;
  }
};
template <>
struct DirectArgument<std::string_view> {
  static constexpr bool kDirect = true;
  using Holder = std::string_view;
  // The text is not copied, so it has to stay alive in the source until the call is over.
  static bool Read(const ArgumentSource& source, std::size_t index, std::string_view& out) {
    return source.String(index, out);
  }
};
template <>
struct DirectArgument<std::string> {
  static constexpr bool kDirect = true;
  using Holder = std::string;
  static bool Read(const ArgumentSource& source, std::size_t index, std::string& out) {
    std::string_view view;
    if (!source.String(index, view)) return false;
    // Copies the text into the holder, so a by-value std::string parameter can take it over by
    // move, and a const std::string& binds to the holder itself.
    out.assign(view);
    return true;
  }
};

template <class A>
using DirectOf = DirectArgument<std::remove_cvref_t<A>>;

// Only by value or const reference: what the general path would also bind.
template <class... A>
constexpr bool kAllDirect = ((DirectOf<A>::kDirect &&
                              (!std::is_reference_v<A> ||
                               std::is_const_v<std::remove_reference_t<A>>)) &&
                             ...);

// A result as Convert<X> would make it, put into the sink; the member's registry is asked for
// only by conversions that need it.
template <class X, class Member>
void PutResult(X&& x, const Member& member, ResultSink& sink) {
  using D = std::remove_cvref_t<X>;
  // bool is an integral type too, so it has to be tested before the integers or it would reach the
  // sink as 1 or 0.
  if constexpr (std::is_same_v<D, bool>) {
    sink.Boolean(x);
  } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
    // Keeps the bit pattern, so an unsigned 64-bit result above the signed maximum arrives
    // negative: 18446744073709551615 becomes -1.
    sink.Integer(static_cast<std::int64_t>(x));
  } else if constexpr (std::is_floating_point_v<D>) {
    sink.Number(static_cast<double>(x));
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    sink.String(x);
  } else {
    // Only the two string classes count as strings above, so a const char* result also comes this
    // way, as a Value.
    sink.Other(ToValueIn(std::forward<X>(x), member.registry()));
  }
}

template <class R, class... A, class Call, std::size_t... I>
bool InvokeDirectWith(const Call& call, const Overload& overload, const ArgumentSource& source,
                      ResultSink& result, std::index_sequence<I...>) {
  // False promises that nothing was called and nothing was put, so the arguments can still go
  // through the general path, which words the error for a wrong count.
  if (source.size() != sizeof...(A)) return false;
  // The holders outlive the call, so const reference parameters have something to bind to. Each is
  // default-constructed first and then filled by its reader.
  std::tuple<typename DirectOf<A>::Holder...> args;
  // Left to right, stopping at the first argument that does not read.
  if (!(DirectOf<A>::Read(source, I, std::get<I>(args)) && ...)) return false;
  if constexpr (std::is_void_v<R>) {
    std::apply(call, std::move(args));
  } else {
    // The result is put while args still exists, so a returned reference or view into a holder can
    // be read by the sink. The void branch puts nothing and still reports success.
    PutResult(std::apply(call, std::move(args)), overload, result);
  }
  return true;
}

template <class T, class F, bool kStatic, class R, class... A>
bool InvokeMethodDirect(const Overload& overload, void* self, const ArgumentSource& source,
                        ResultSink& result) {
  const F& function = overload.capture.As<F>();
  if constexpr (kStatic) {
    return InvokeDirectWith<R, A...>(function, overload, source, result,
                                     std::index_sequence_for<A...>{});
  } else {
    // A missing object throws here too, even before the arguments are looked at; returning false
    // is kept for arguments that do not read.
    if (self == nullptr) ThrowNoSelf(overload.method->DisplayName());
    auto call = [&function, self](auto&&... a) -> decltype(auto) {
      return CallBound<T>(function, self, std::forward<decltype(a)>(a)...);
    };
    return InvokeDirectWith<R, A...>(call, overload, source, result,
                                     std::index_sequence_for<A...>{});
  }
}

// A raw-state method: a member function taking the state, or a function taking the object first.
template <class T, class F>
int InvokeRawMethod(const Overload& overload, void* self, lua_State* L) {
  if (self == nullptr) ThrowNoSelf(overload.method->DisplayName());
  // Nothing is counted or converted: the function takes its arguments from L itself, and its int
  // result goes back unchanged.
  return CallBound<T>(overload.capture.As<F>(), self, L);
}

// A static raw-state method: the function alone, taking the state.
inline int InvokeStaticRawMethod(const Overload& overload, void* /*self*/, lua_State* L) {
  // Read back as a plain function pointer, so a captureless lambda has to be converted to this
  // type before it is stored.
  return overload.capture.As<int (*)(lua_State*)>()(L);
}

template <class T>
ObjectRef Owned(std::shared_ptr<T> object, const Type& type) {
  ObjectRef ref;
  ref.pointer = object.get();
  ref.type = &type;
  // Compiled in only for types with weak_from_this, normally through std::enable_shared_from_this;
  // for others life keeps its default. It has to come before the move below, which leaves object
  // null.
  if constexpr (requires { object->weak_from_this(); }) ref.life = object->weak_from_this();
  ref.owner = std::move(object);
  return ref;
}

template <class T, class... A>
Value Construct(const Overload& overload, void*, std::span<const Value> args) {
  if (args.size() != sizeof...(A)) ThrowArity(overload, args.size());
  const Type& type = *overload.method->declaringType;
  // InvokeConverted sees a function returning ObjectRef, so constructors share the argument
  // conversion of methods. The new object's shared_ptr moves into the ref's owner, which keeps it
  // alive.
  auto make = [&type](auto&&... a) {
    return Owned(std::make_shared<T>(std::forward<decltype(a)>(a)...), type);
  };
  return InvokeConverted<ObjectRef, A...>(make, args, overload.registry(), &overload);
}

// Needs a default constructor. make_shared value-initialises, so scalars of a plain struct start
// at zero.
template <class T>
ObjectRef MakeDefault(const Type& type) {
  return Owned(std::make_shared<T>(), type);
}

// A value assigned to a field or property, converted with the member named in the error.
template <class V>
Holder<V> ConvertAssigned(const Property& property, const Value& value) {
  try {
    // Only an Error is caught and reworded with the property's name in front; other exceptions
    // pass through as they are.
    return FromValueIn<std::remove_cvref_t<V>>(value, property.registry());
  } catch (const Error& error) {
    ThrowValue(property, error);
  }
}

template <class T, class M, class C>
Value GetField(const Property& property, void* self) {
  if (self == nullptr) ThrowNoSelf(property.DisplayName());
  // C is the class in the member pointer's own type and may be a base of T, so the capture is read
  // with C while the object is cast to T.
  const auto member = property.getCapture.As<M C::*>();
  return ToValueIn(static_cast<T*>(self)->*member, property.registry());
}

template <class T, class M, class C>
void GetFieldInto(const Property& property, void* self, ResultSink& result) {
  if (self == nullptr) ThrowNoSelf(property.DisplayName());
  const auto member = property.getCapture.As<M C::*>();
  // Scalars and strings reach the sink without a Value being made for them, which is the
  // difference from GetField.
  PutResult(static_cast<T*>(self)->*member, property, result);
}

template <class T, class M, class C>
void SetField(const Property& property, void* self, const Value& value) {
  if (self == nullptr) ThrowNoSelf(property.DisplayName());
  const auto member = property.setCapture.As<M C::*>();
  // Converting first means a value that does not fit throws with the field unchanged.
  // decltype(auto) keeps what Holder gives, so the forward below moves from a held value and
  // copies from an lvalue reference.
  decltype(auto) converted = ConvertAssigned<M>(property, value);
  static_cast<T*>(self)->*member = std::forward<decltype(converted)>(converted);
}

template <class V>
Value GetStaticField(const Property& property, void*) {
  // The capture holds the variable's address and not its value, so each read sees the current
  // state.
  return ToValueIn(*property.getCapture.As<V*>(), property.registry());
}

template <class V>
void GetStaticFieldInto(const Property& property, void*, ResultSink& result) {
  PutResult(*property.getCapture.As<V*>(), property, result);
}

template <class V>
void SetStaticField(const Property& property, void*, const Value& value) {
  decltype(auto) converted = ConvertAssigned<V>(property, value);
  *property.setCapture.As<V*>() = std::forward<decltype(converted)>(converted);
}

template <class T, class G>
Value GetProperty(const Property& property, void* self) {
  if (self == nullptr) ThrowNoSelf(property.DisplayName());
  // CallBound gets no extra arguments, so a getter may be a member function or a function taking
  // just the object.
  return ToValueIn(CallBound<T>(property.getCapture.As<G>(), self), property.registry());
}

template <class T, class G>
void GetPropertyInto(const Property& property, void* self, ResultSink& result) {
  if (self == nullptr) ThrowNoSelf(property.DisplayName());
  PutResult(CallBound<T>(property.getCapture.As<G>(), self), property, result);
}

template <class T, class S, class V>
void SetProperty(const Property& property, void* self, const Value& value) {
  if (self == nullptr) ThrowNoSelf(property.DisplayName());
  decltype(auto) converted = ConvertAssigned<V>(property, value);
  // Runs only once the conversion has succeeded. Whatever the setter returns is dropped.
  CallBound<T>(property.setCapture.As<S>(), self, std::forward<decltype(converted)>(converted));
}

template <class G>
Value GetStaticProperty(const Property& property, void*) {
  // The first parentheses fetch the getter from the capture, the second call it.
  return ToValueIn(property.getCapture.As<G>()(), property.registry());
}

template <class G>
void GetStaticPropertyInto(const Property& property, void*, ResultSink& result) {
  PutResult(property.getCapture.As<G>()(), property, result);
}

template <class S, class V>
void SetStaticProperty(const Property& property, void*, const Value& value) {
  decltype(auto) converted = ConvertAssigned<V>(property, value);
  property.setCapture.As<S>()(std::forward<decltype(converted)>(converted));
}

}  // namespace reflect::detail

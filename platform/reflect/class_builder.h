#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/reflect/capture.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/error.h"
#include "platform/reflect/member.h"
#include "platform/reflect/member_thunks.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/type.h"

namespace reflect {

// Registers a class and its members, a few lines per type:
//
//   reflect::Class<Foo>("Mox.Dravel.Foo")
//       .Base<Bar>()                                   // Bar registered first
//       .Constructor<>()
//       .Constructor<int, std::string>()
//       .Field("count", &Foo::count)
//       .Property("Name", &Foo::Name, &Foo::SetName)   // the setter may be left out
//       .Method("Do", reflect::Select<int(int)>(&Foo::Do))
//       .Method("Twice", [](Foo& foo, int x) { return 2 * x; })   // extension: object first
//       .RawMethod("Rows", &Foo::Rows)                 // int Rows(lua_State*): scripts only
//       .StaticRawMethod("Split", &Split)              // int Split(lua_State*): scripts only
//       .StaticMethod("Create", &Foo::Create)
//       .StaticField("limit", &Foo::limit)
//       .StaticProperty("Instance", &Foo::Instance)
//       .Alive([](const Foo& foo) { return !foo.destroyed(); });
//
// Overloads are registered under one name and tried in registration order. Main thread only.
template <class T>
class Class {
 public:
  explicit Class(std::string fullName, Registry& registry = Registry::Global())
      : registry_(registry),
        type_(registry.Declare(std::move(fullName), typeid(T), TypeKind::Class)) {}

  template <class B>
  Class& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base takes a base class");
    const Type* base = registry_.Find<B>();
    if (base == nullptr) throw Error("the base of " + type_.FullName() + " is not registered");
    type_.SetBase(*base,
                  [](void* derived) -> void* { return static_cast<B*>(static_cast<T*>(derived)); });
    return *this;
  }

  template <class D>
  Class& DeclaredIn() {
    Type* declaring = registry_.Edit(typeid(D));
    if (declaring == nullptr) {
      throw Error("the type declaring " + type_.FullName() + " is not registered");
    }
    type_.SetDeclaringType(*declaring);
    return *this;
  }

  // A constructor taking A...; the parameterless one also lets Type::MakeShared create T.
  template <class... A>
  Class& Constructor() {
    Overload overload;
    overload.parameters = {detail::MakeParameter<A>(registry_)...};
    overload.returnType = type_.FullName();
    overload.isStatic = true;
    overload.thunk = &detail::Construct<T, A...>;
    type_.AddConstructor(std::move(overload));
    if constexpr (sizeof...(A) == 0) type_.SetFactory(&detail::MakeDefault<T>);
    return *this;
  }

  template <class M, class C>
  requires(!std::is_function_v<M>) Class& Field(std::string name, M C::*member) {
    reflect::Property property = Described<M>(std::move(name), false, true);
    property.getter = &detail::GetField<T, M, C>;
    property.directGetter = &detail::GetFieldInto<T, M, C>;
    property.getCapture = Capture::Of(member);
    if constexpr (std::is_copy_assignable_v<M>) {
      property.setter = &detail::SetField<T, M, C>;
      property.setCapture = Capture::Of(member);
    }
    type_.AddProperty(std::move(property));
    return *this;
  }

  template <class V>
  Class& StaticField(std::string name, V* variable) {
    reflect::Property property = Described<V>(std::move(name), true, true);
    property.getter = &detail::GetStaticField<V>;
    property.directGetter = &detail::GetStaticFieldInto<V>;
    property.getCapture = Capture::Of(variable);
    if constexpr (std::is_copy_assignable_v<V>) {
      property.setter = &detail::SetStaticField<V>;
      property.setCapture = Capture::Of(variable);
    }
    type_.AddProperty(std::move(property));
    return *this;
  }

  // The getter is a const member function or takes the object; the setter a member function or
  // a function taking the object and the value.
  template <class G>
  Class& Property(std::string name, G getter) {
    type_.AddProperty(InstanceGetter(std::move(name), std::move(getter)));
    return *this;
  }

  template <class G, class S>
  Class& Property(std::string name, G getter, S setter) {
    reflect::Property property = InstanceGetter(std::move(name), std::move(getter));
    using Params = typename detail::Signature<S>::Params;
    using V = typename std::conditional_t<
        detail::Signature<S>::kMemberPointer, detail::SplitFirst<Params>,
        detail::SplitFirst<typename detail::SplitFirst<Params>::Others>>::First;
    property.setter = &detail::SetProperty<T, S, V>;
    property.setCapture = Capture::Of(std::move(setter));
    type_.AddProperty(std::move(property));
    return *this;
  }

  // Marks the property `name`, registered above, as state a template copy transfers.
  Class& Serialized(std::string_view name) {
    type_.MarkSerialized(name);
    return *this;
  }

  template <class G>
  Class& StaticProperty(std::string name, G getter) {
    type_.AddProperty(StaticGetter(std::move(name), std::move(getter)));
    return *this;
  }

  template <class G, class S>
  Class& StaticProperty(std::string name, G getter, S setter) {
    reflect::Property property = StaticGetter(std::move(name), std::move(getter));
    using V = typename detail::SplitFirst<typename detail::Signature<S>::Params>::First;
    property.setter = &detail::SetStaticProperty<S, V>;
    property.setCapture = Capture::Of(std::move(setter));
    type_.AddProperty(std::move(property));
    return *this;
  }

  // A member function, or a function or lambda taking the object first (T&, const T&, T* or a
  // base of T), as an instance method.
  template <class F>
  Class& Method(std::string name, F method) {
    using S = detail::Signature<F>;
    if constexpr (S::kMemberPointer) {
      static_assert(std::is_base_of_v<typename S::Class, T>, "a member function of T or a base");
      AddMethod<false, typename S::Return>(std::move(name), std::move(method),
                                           typename S::Params{});
    } else {
      using Split = detail::SplitFirst<typename S::Params>;
      static_assert(std::is_convertible_v<T&, typename Split::First> ||
                        std::is_convertible_v<T*, typename Split::First>,
                    "an extension method takes the object first");
      AddMethod<false, typename S::Return>(std::move(name), std::move(method),
                                           typename Split::Others{});
    }
    return *this;
  }

  // A method working on the calling script's own stack, for results cheaper to push than to
  // convert: a member function int(lua_State*), or a function taking the object first, then the
  // state. It finds self at index 1 and its arguments after it, and answers how many results it
  // pushed. A Lua error it raises itself unwinds without destructors, so its frame must hold
  // only trivially destructible objects; an exception is fine. Only scripts can call it.
  template <class F>
  Class& RawMethod(std::string name, F method) {
    using S = detail::Signature<F>;
    static_assert(std::is_same_v<typename S::Return, int>, "a raw method answers a result count");
    if constexpr (S::kMemberPointer) {
      static_assert(std::is_base_of_v<typename S::Class, T>, "a member function of T or a base");
      static_assert(std::is_same_v<typename S::Params, detail::TypeList<lua_State*>>,
                    "a raw method takes the state only");
    } else {
      using Split = detail::SplitFirst<typename S::Params>;
      static_assert(std::is_convertible_v<T&, typename Split::First> ||
                        std::is_convertible_v<T*, typename Split::First>,
                    "an extension method takes the object first");
      static_assert(std::is_same_v<typename Split::Others, detail::TypeList<lua_State*>>,
                    "a raw extension method takes the object and the state only");
    }
    Overload overload;
    overload.returnType = std::string(ArgKindName(ArgKind::Any));
    overload.thunk = &detail::RefuseValues;
    overload.raw = &detail::InvokeRawMethod<T, F>;
    overload.capture = Capture::Of(std::move(method));
    type_.AddOverload(std::move(name), std::move(overload));
    return *this;
  }

  // A static method working on the calling script's own stack, with its arguments from index 1:
  // for results a single value cannot carry (out-parameters as extra results). The same rules
  // as for RawMethod hold.
  Class& StaticRawMethod(std::string name, int (*function)(lua_State*)) {
    Overload overload;
    overload.returnType = std::string(ArgKindName(ArgKind::Any));
    overload.isStatic = true;
    overload.thunk = &detail::RefuseValues;
    overload.raw = &detail::InvokeStaticRawMethod;
    overload.capture = Capture::Of(function);
    type_.AddOverload(std::move(name), std::move(overload));
    return *this;
  }

  template <class F>
  Class& StaticMethod(std::string name, F function) {
    using S = detail::Signature<F>;
    static_assert(!S::kMemberPointer, "a static method is a plain function");
    AddMethod<true, typename S::Return>(std::move(name), std::move(function), typename S::Params{});
    return *this;
  }

  // The engine's "destroyed counts as none": references to a T failing the predicate are dead.
  template <class P>
  Class& Alive(P predicate) {
    type_.SetAlive(
        [](const Capture& capture, const void* object) {
          return static_cast<bool>(capture.As<P>()(*static_cast<const T*>(object)));
        },
        Capture::Of(std::move(predicate)));
    return *this;
  }

  Type& type() { return type_; }

 private:
  template <class V>
  reflect::Property Described(std::string name, bool isStatic, bool isField) const {
    reflect::Property property;
    property.name = std::move(name);
    property.typeName = detail::TypeNameOf<V>(registry_);
    property.registeredType = detail::RegisteredTypeOf<V>();
    property.isStatic = isStatic;
    property.isField = isField;
    return property;
  }

  template <class G>
  reflect::Property InstanceGetter(std::string name, G getter) const {
    reflect::Property property =
        Described<typename detail::Signature<G>::Return>(std::move(name), false, false);
    property.getter = &detail::GetProperty<T, G>;
    property.directGetter = &detail::GetPropertyInto<T, G>;
    property.getCapture = Capture::Of(std::move(getter));
    return property;
  }

  template <class G>
  reflect::Property StaticGetter(std::string name, G getter) const {
    reflect::Property property =
        Described<typename detail::Signature<G>::Return>(std::move(name), true, false);
    property.getter = &detail::GetStaticProperty<G>;
    property.directGetter = &detail::GetStaticPropertyInto<G>;
    property.getCapture = Capture::Of(std::move(getter));
    return property;
  }

  template <bool kStatic, class R, class F, class... A>
  void AddMethod(std::string name, F function, detail::TypeList<A...>) {
    Overload overload;
    overload.parameters = {detail::MakeParameter<A>(registry_)...};
    overload.returnType = detail::TypeNameOf<R>(registry_);
    overload.isStatic = kStatic;
    overload.returnsVoid = std::is_void_v<R>;
    overload.thunk = &detail::InvokeMethod<T, F, kStatic, R, A...>;
    if constexpr (detail::kAllDirect<A...>) {
      overload.direct = &detail::InvokeMethodDirect<T, F, kStatic, R, A...>;
    }
    overload.capture = Capture::Of(std::move(function));
    type_.AddOverload(std::move(name), std::move(overload));
  }

  Registry& registry_;
  Type& type_;
};

// Registers an enum: its values are integers, named under the type.
//   reflect::Enum<EState>("Mox.Dravel.EState").Value("Default", EState::Default);
template <class E>
class Enum {
 public:
  static_assert(std::is_enum_v<E>, "Enum takes an enumeration");

  explicit Enum(std::string fullName, Registry& registry = Registry::Global())
      : registry_(registry),
        type_(registry.Declare(std::move(fullName), typeid(E), TypeKind::Enum)) {}

  Enum& Value(std::string name, E value) {
    type_.AddConstant(std::move(name), static_cast<std::int64_t>(value));
    return *this;
  }

  template <class D>
  Enum& DeclaredIn() {
    Type* declaring = registry_.Edit(typeid(D));
    if (declaring == nullptr) {
      throw Error("the type declaring " + type_.FullName() + " is not registered");
    }
    type_.SetDeclaringType(*declaring);
    return *this;
  }

  Type& type() { return type_; }

 private:
  Registry& registry_;
  Type& type_;
};

// Picks one function of an overload set by its signature: Select<int(int)>(&Foo::Do).
template <class Signature>
struct Selector;

template <class R, class... A>
struct Selector<R(A...)> {
  template <class C>
  constexpr auto operator()(R (C::*method)(A...)) const {
    return method;
  }
  template <class C>
  constexpr auto operator()(R (C::*method)(A...) const) const {
    return method;
  }
  constexpr auto operator()(R (*function)(A...)) const { return function; }
};

template <class Signature>
inline constexpr Selector<Signature> Select{};

}  // namespace reflect

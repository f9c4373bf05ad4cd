#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/reflect/capture.h"
#include "platform/reflect/member.h"
#include "platform/reflect/value.h"

namespace reflect {

class Registry;

enum class TypeKind { Class, Enum };

// A registered host type: names, base chain, nesting, members. Built through Class<T> and
// Enum<E> (class_builder.h); the registration calls below are what they use. Lookups by member
// name walk the base chain, the first type that has the name wins (as C++ hides names).
class Type {
 public:
  using Upcast = void* (*)(void* derived);
  using AliveCheck = bool (*)(const Capture& capture, const void* object);
  using Factory = ObjectRef (*)(const Type& type);

  Type(const Registry& registry, std::string fullName, std::type_index index, TypeKind kind);
  Type(const Type&) = delete;
  Type& operator=(const Type&) = delete;

  const Registry& registry() const { return registry_; }
  // "Mox.Dravel.Foo.Inner".
  const std::string& FullName() const { return fullName_; }
  // "Inner".
  std::string_view Name() const;
  // The full name of the enclosing namespace or type: "Mox.Dravel.Foo"; empty at the root.
  std::string_view Prefix() const;
  TypeKind kind() const { return kind_; }
  std::type_index index() const { return index_; }
  const Type* base() const { return base_; }
  const Type* declaringType() const { return declaringType_; }
  const std::vector<const Type*>& nestedTypes() const { return nestedTypes_; }

  // This type or one of its bases.
  bool IsA(const Type& other) const;
  bool IsA(std::type_index other) const;
  // `object` (of this type) as a pointer to `target`, adjusted along the base chain; null when
  // `target` is neither this type nor a base.
  void* UpcastTo(void* object, const Type& target) const;
  void* UpcastTo(void* object, std::type_index target) const;

  const Property* FindProperty(std::string_view name) const;
  const Method* FindMethod(std::string_view name) const;
  const Type* FindNested(std::string_view name) const;
  const EnumConstant* FindConstant(std::string_view name) const;

  // Own members, in registration order.
  const std::deque<Property>& properties() const { return properties_; }
  const std::deque<Method>& methods() const { return methods_; }
  const std::vector<EnumConstant>& constants() const { return constants_; }
  const Method& constructors() const { return constructors_; }

  // Runs the alive predicates of this type and its bases on `object` (of this type).
  bool IsAlive(const void* object) const;

  // Default construction into shared ownership, for whoever creates objects by type name.
  bool CanMakeShared() const { return factory_ != nullptr; }
  // Error when the type has no parameterless constructor.
  ObjectRef MakeShared() const;

  // Registration. Repeating a registration replaces a member of the same name (and, for
  // overloads, the same parameter types) in place, so pointers held by a binding stay valid.
  // A raw-state overload and typed ones under one name are an Error.
  void SetBase(const Type& base, Upcast upcast);
  void SetDeclaringType(Type& declaring);
  Property& AddProperty(Property property);
  // Error when this type has no own property `name`.
  void MarkSerialized(std::string_view name);
  Overload& AddOverload(std::string name, Overload overload);
  Overload& AddConstructor(Overload overload);
  void AddConstant(std::string name, std::int64_t value);
  void SetAlive(AliveCheck check, Capture capture);
  void SetFactory(Factory factory) { factory_ = factory; }

 private:
  void CheckNameFree(std::string_view name, std::string_view as) const;
  static Overload& Place(Method& method, Overload overload);

  const Registry& registry_;
  std::string fullName_;
  std::type_index index_;
  TypeKind kind_;
  const Type* base_ = nullptr;
  Upcast upcast_ = nullptr;
  const Type* declaringType_ = nullptr;
  std::vector<const Type*> nestedTypes_;
  std::deque<Property> properties_;
  std::deque<Method> methods_;
  std::map<std::string, Property*, std::less<>> propertyIndex_;
  std::map<std::string, Method*, std::less<>> methodIndex_;
  std::vector<EnumConstant> constants_;
  Method constructors_;
  AliveCheck alive_ = nullptr;
  Capture aliveCapture_;
  Factory factory_ = nullptr;
};

}  // namespace reflect

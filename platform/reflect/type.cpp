/*
 * Stores what is known about one registered type and answers lookups on it. Registration calls
 * fill in the members, and each one checks for clashes before it changes anything. Properties,
 * methods, type tests, upcasts and alive checks follow the base links upward, which ends only
 * because SetBase refuses cycles. The name indexes point into deques, whose elements keep their
 * address when more are appended; that is why a repeated member is assigned over and not erased.
 */
#include "platform/reflect/type.h"

#include <algorithm>

#include "platform/reflect/error.h"

namespace reflect {

Type::Type(const Registry& registry, std::string fullName, std::type_index index, TypeKind kind)
    : registry_(registry), fullName_(std::move(fullName)), index_(index), kind_(kind) {
  // Constructors form one Method kept outside methodIndex_, so FindMethod does not return it and a
  // member named "new" does not clash with it.
  constructors_.name = "new";
  constructors_.declaringType = this;
  constructors_.isConstructor = true;
}

std::string_view Type::Name() const {
  const std::string_view full = fullName_;
  const std::size_t dot = full.rfind('.');
  // The view points into fullName_ and lives as long as this Type. For "Mox.Dravel.Foo" the last
  // dot is at 10, so the name starts at 11; without a dot the whole string is the name.
  return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

std::string_view Type::Prefix() const {
  const std::string_view full = fullName_;
  const std::size_t dot = full.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : full.substr(0, dot);
}

bool Type::IsA(const Type& other) const {
  for (const Type* type = this; type != nullptr; type = type->base_) {
    // Compares addresses: a Type is not copyable, so its address is its identity.
    if (type == &other) return true;
  }
  return false;
}

bool Type::IsA(std::type_index other) const {
  for (const Type* type = this; type != nullptr; type = type->base_) {
    if (type->index_ == other) return true;
  }
  return false;
}

void* Type::UpcastTo(void* object, const Type& target) const {
  for (const Type* type = this; type != nullptr; type = type->base_) {
    if (type == &target) return object;
    // Each upcast goes one step, from a type to its direct base, so it must run after the
    // comparison and before the loop moves on. From Gadget to Counter, Gadget's upcast yields the
    // Widget pointer, Widget's yields the Counter pointer, and the third round returns it.
    if (type->base_ != nullptr) object = type->upcast_(object);
  }
  return nullptr;
}

void* Type::UpcastTo(void* object, std::type_index target) const {
  for (const Type* type = this; type != nullptr; type = type->base_) {
    if (type->index_ == target) return object;
    if (type->base_ != nullptr) object = type->upcast_(object);
  }
  return nullptr;
}

const Property* Type::FindProperty(std::string_view name) const {
  for (const Type* type = this; type != nullptr; type = type->base_) {
    if (auto found = type->propertyIndex_.find(name); found != type->propertyIndex_.end()) {
      // The property may belong to a base; its declaringType is then the type to adjust the object
      // pointer to before use.
      return found->second;
    }
  }
  return nullptr;
}

const Method* Type::FindMethod(std::string_view name) const {
  for (const Type* type = this; type != nullptr; type = type->base_) {
    if (auto found = type->methodIndex_.find(name); found != type->methodIndex_.end()) {
      return found->second;
    }
  }
  return nullptr;
}

const Type* Type::FindNested(std::string_view name) const {
  // Searches this type's own nested types only, not those of its bases.
  auto found = std::find_if(nestedTypes_.begin(), nestedTypes_.end(),
                            [name](const Type* nested) { return nested->Name() == name; });
  return found == nestedTypes_.end() ? nullptr : *found;
}

const EnumConstant* Type::FindConstant(std::string_view name) const {
  auto found = std::find_if(constants_.begin(), constants_.end(),
                            [name](const EnumConstant& constant) { return constant.name == name; });
  // Points into a vector, so appending another constant can invalidate it.
  return found == constants_.end() ? nullptr : &*found;
}

bool Type::IsAlive(const void* object) const {
  // The const is dropped only because upcasts take a plain void pointer; the predicates receive it
  // as const again.
  void* adjusted = const_cast<void*>(object);
  for (const Type* type = this; type != nullptr; type = type->base_) {
    // Each predicate gets the pointer adjusted to the type that registered it. The first false
    // decides; a chain without predicates counts as alive.
    if (type->alive_ != nullptr && !type->alive_(type->aliveCapture_, adjusted)) return false;
    if (type->base_ != nullptr) adjusted = type->upcast_(adjusted);
  }
  return true;
}

ObjectRef Type::MakeShared() const {
  if (factory_ == nullptr) throw Error(fullName_ + " has no parameterless constructor");
  return factory_(*this);
}

void Type::SetBase(const Type& base, Upcast upcast) {
  // Also true when base is this type itself. A cycle would make every walk along the base links
  // endless.
  if (base.IsA(*this)) throw Error(fullName_ + " cannot derive from " + base.fullName_);
  base_ = &base;
  // Must be set along with base_: the walks call upcast_ whenever base_ is not null, without
  // testing it.
  upcast_ = upcast;
}

void Type::SetDeclaringType(Type& declaring) {
  // Repeating the same declaration ends here, so the type is not listed twice under its parent.
  if (declaringType_ == &declaring) return;
  if (declaringType_ != nullptr) {
    throw Error(fullName_ + " is already declared in " + declaringType_->fullName_);
  }
  // Runs before either side is linked, so a clash leaves both types unchanged.
  declaring.CheckNameFree(Name(), "nested type");
  declaringType_ = &declaring;
  declaring.nestedTypes_.push_back(this);
}

void Type::CheckNameFree(std::string_view name, std::string_view as) const {
  // The member's own sort is skipped, since a repeat there means replacement. Adding property
  // "Add" where a method "Add" exists is a clash; adding method "Add" again is not. Bases are not
  // consulted, so a derived type may hide their names.
  const bool taken = (as != "property" && propertyIndex_.contains(name)) ||
                     (as != "method" && methodIndex_.contains(name)) ||
                     (as != "nested type" && FindNested(name) != nullptr) ||
                     (as != "constant" && FindConstant(name) != nullptr);
  if (taken) {
    throw Error("cannot add " + std::string(as) + " " + fullName_ + "." + std::string(name) +
                ": the name is taken by another member");
  }
}

Property& Type::AddProperty(Property property) {
  CheckNameFree(property.name, "property");
  // Set before the move, so a replaced property gets it as well as a new one.
  property.declaringType = this;
  if (auto found = propertyIndex_.find(property.name); found != propertyIndex_.end()) {
    *found->second = std::move(property);
    return *found->second;
  }
  Property& added = properties_.emplace_back(std::move(property));
  // Indexes the element in its final place in the deque, not the argument that was moved from.
  propertyIndex_.emplace(added.name, &added);
  return added;
}

void Type::MarkSerialized(std::string_view name) {
  auto found = propertyIndex_.find(name);
  if (found == propertyIndex_.end()) {
    throw Error(fullName_ + " has no property " + std::string(name) + " to mark serialized");
  }
  // Adding the property again later overwrites the whole record, this flag included.
  found->second->isSerialized = true;
}

Overload& Type::Place(Method& method, Overload overload) {
  // A raw-state method takes whatever the script passes, so no typed overload could be told
  // apart from it.
  const bool mixed = std::any_of(
      method.overloads.begin(), method.overloads.end(),
      [&overload](const Overload& o) { return (o.raw != nullptr) != (overload.raw != nullptr); });
  if (mixed) {
    throw Error("cannot add an overload to " + method.DisplayName() +
                ": a raw-state method is the only overload of its name");
  }
  // Also needed on replacement, where the assignment below overwrites every field of the old
  // overload.
  overload.method = &method;
  // Overloads match on the static flag and on parameter type names in order. The four-iterator
  // form of equal also compares lengths, so (int) and (int, int) differ. Return types play no
  // part.
  auto sameSignature = [&overload](const Overload& existing) {
    return existing.isStatic == overload.isStatic &&
           std::equal(
               existing.parameters.begin(), existing.parameters.end(), overload.parameters.begin(),
               overload.parameters.end(),
               [](const Parameter& a, const Parameter& b) { return a.typeName == b.typeName; });
  };
  auto found = std::find_if(method.overloads.begin(), method.overloads.end(), sameSignature);
  if (found != method.overloads.end()) {
    *found = std::move(overload);
    return *found;
  }
  return method.overloads.emplace_back(std::move(overload));
}

Overload& Type::AddOverload(std::string name, Overload overload) {
  CheckNameFree(name, "method");
  auto found = methodIndex_.find(name);
  if (found == methodIndex_.end()) {
    // A new method has no overloads yet, so Place finds nothing to conflict with and appends.
    Method& method = methods_.emplace_back();
    method.name = std::move(name);
    method.declaringType = this;
    // Uses method.name because name was moved from two lines above.
    found = methodIndex_.emplace(method.name, &method).first;
  }
  return Place(*found->second, std::move(overload));
}

Overload& Type::AddConstructor(Overload overload) {
  // No name check is needed, as constructors share no index with other members.
  return Place(constructors_, std::move(overload));
}

void Type::AddConstant(std::string name, std::int64_t value) {
  CheckNameFree(name, "constant");
  auto found =
      std::find_if(constants_.begin(), constants_.end(),
                   [&name](const EnumConstant& constant) { return constant.name == name; });
  if (found != constants_.end()) {
    // Updates the value and keeps the constant's position in the list.
    found->value = value;
    return;
  }
  constants_.push_back({std::move(name), value});
}

void Type::SetAlive(AliveCheck check, Capture capture) {
  // Replaces any earlier check of this type; those of its bases still run.
  alive_ = check;
  aliveCapture_ = std::move(capture);
}

}  // namespace reflect

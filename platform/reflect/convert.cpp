/*
 * Backs the conversion templates with the parts that need no template parameter: reading integers,
 * checking and upcasting object references, and throwing errors with uniform wording. Object
 * lookups pass through one type test, and liveness is judged separately, so a dead object can
 * still be recognised by type. ObjectRequired builds on ObjectAs and turns its null results into
 * errors.
 */
#include "platform/reflect/convert.h"

#include <cmath>

namespace reflect::detail {
namespace {

// Null unless the value holds an object whose type is or derives from the target; says nothing
// about whether that object is alive.
const ObjectRef* ObjectOf(const Value& value, std::type_index target) {
  const ObjectRef* ref = value.GetObject();
  return ref != nullptr && ref->type != nullptr && ref->type->IsA(target) ? ref : nullptr;
}

[[noreturn]] void ThrowExpectedText(std::string_view expected, std::string_view got) {
  throw ArgumentError("expected " + std::string(expected) + ", got " + std::string(got));
}

}  // namespace

void ThrowExpected(std::string_view expected, const Value& got) {
  ThrowExpectedText(expected, got.Describe());
}

void ThrowArgument(std::size_t index, const Overload* overload, const Error& error) {
  // No overload means the arguments belong to a wrapped std::function, which has no name to
  // report.
  const std::string where = overload == nullptr ? "function" : overload->method->DisplayName();
  throw ArgumentError("argument " + std::to_string(index + 1) + " of " + where + ": " +
                      error.what());
}

void ThrowUnregistered(const std::type_info& type) {
  throw Error(std::string("type not registered: ") + type.name());
}

void ThrowOutOfRange(std::int64_t value) {
  throw ArgumentError("integer " + std::to_string(value) + " is out of range");
}

void ThrowFunctionArity(std::size_t expected, std::size_t got) {
  throw ArgumentError("function takes " + std::to_string(expected) + " arguments, got " +
                      std::to_string(got));
}

std::string RegisteredName(const Registry& registry, std::type_index type) {
  const Type* registered = registry.Find(type);
  return registered == nullptr ? "object" : registered->FullName();
}

std::optional<std::int64_t> IntegerOf(const Value& value) {
  if (const std::int64_t* integer = value.GetIf<std::int64_t>()) return *integer;
  const double* number = value.GetIf<double>();
  // 2^63 is exact as a double; anything at or past it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  // Written as a negated range test so that NaN, which fails both comparisons, is refused before
  // the cast. The lower bound is inclusive because -2^63 fits.
  if (number == nullptr || !(*number >= -kLimit && *number < kLimit)) return std::nullopt;
  // 3.0 passes and becomes 3; 3.5 is refused rather than rounded.
  if (std::trunc(*number) != *number) return std::nullopt;
  return static_cast<std::int64_t>(*number);
}

bool IsObjectOf(const Value& value, std::type_index target) {
  return ObjectOf(value, target) != nullptr;
}

void* ObjectAs(const Value& value, std::type_index target, const Registry& registry) {
  if (value.IsNil()) return nullptr;
  const ObjectRef* ref = ObjectOf(value, target);
  if (ref == nullptr) ThrowExpected(RegisteredName(registry, target), value);
  // Liveness is tested before the upcast, so a dead object's pointer is never handed to UpcastTo.
  if (!ref->IsAlive()) return nullptr;
  return ref->type->UpcastTo(ref->pointer, target);
}

void* ObjectRequired(const Value& value, std::type_index target, const Registry& registry) {
  void* object = ObjectAs(value, target, registry);
  if (object != nullptr) return object;
  // Nil and a destroyed object both come back as null, so they are told apart here to word the
  // error.
  if (value.IsNil()) ThrowExpected(RegisteredName(registry, target), value);
  ThrowExpectedText(RegisteredName(registry, target), "destroyed " + value.Describe());
}

std::shared_ptr<void> SharedOwnerOf(const Value& value) {
  const ObjectRef* ref = value.GetObject();
  if (ref == nullptr) return nullptr;
  // Locking an expired life yields null, the same answer as for an object with no shared owner.
  return ref->owner ? ref->owner : ref->life.lock();
}

}  // namespace reflect::detail

#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/reflect/registry.h"
#include "platform/reflect/type.h"
#include "platform/reflect/value.h"

namespace reflect {

// The outcome of a call by name: a value, or why there is none. `Threw` carries what the member
// itself threw; the others are misuses the caller reports (an unknown name, bad arguments, a
// dead object).
struct Result {
  enum class Failure { None, NotFound, NotAlive, BadArguments, Threw };

  Value value;
  Failure failure = Failure::None;
  std::string error;

  bool ok() const { return failure == Failure::None; }
  explicit operator bool() const { return ok(); }
};

// Generic access by member name, for the engine (template copies, messages to components) and
// the platform SDK (objects named in configuration). Failures come back as values; nothing
// throws. Instance members are looked up on the object's dynamic type and its bases. Main thread
// only.
Result Call(const Value& object, std::string_view method, std::span<const Value> args);
Result Call(const Value& object, std::string_view method, std::initializer_list<Value> args = {});
Result CallStatic(const Type& type, std::string_view method, std::span<const Value> args);
Result CallStatic(const Type& type, std::string_view method,
                  std::initializer_list<Value> args = {});
Result Get(const Value& object, std::string_view member);
Result Set(const Value& object, std::string_view member, const Value& value);
Result GetStatic(const Type& type, std::string_view member);
Result SetStatic(const Type& type, std::string_view member, const Value& value);
// Constructs a registered type by full name with the constructor the arguments match.
Result Create(const Registry& registry, std::string_view typeName, std::span<const Value> args);
Result Create(const Registry& registry, std::string_view typeName,
              std::initializer_list<Value> args = {});

// A message to a named method: the overload taking one argument when it accepts `argument`,
// else the one taking none.
Result SendMessage(const Value& object, std::string_view method, const Value& argument);

// The object's pointer as its member's declaring type wants it; Error when the object is dead
// or not of that type. What a binding passes as `self`.
void* SelfFor(const ObjectRef& object, const Type& declaring);

}  // namespace reflect

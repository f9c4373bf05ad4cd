/*
 * Picks a reflected overload by comparing the arguments' run-time kinds with the declared
 * parameters, without converting anything. FindExact does the matching: FindOverload walks the
 * candidates and TakesExactly decides on each argument. FindTextForm and FindParameterless are
 * FindExact with one text and with no arguments. InvokeOn then calls the overload that was found.
 */
#include "platform_sdk/method_lookup.h"

#include <typeindex>

#include "platform/reflect/access.h"
#include "platform/reflect/registry.h"

namespace CorvelFramework {
namespace {

using reflect::ArgKind;

// The parameter kind that is exactly a value's kind (objects aside).
ArgKind ExactKind(reflect::Value::Kind kind) {
  using Kind = reflect::Value::Kind;
  switch (kind) {
    case Kind::Boolean:
      return ArgKind::Boolean;
    case Kind::Integer:
      return ArgKind::Integer;
    case Kind::Number:
      return ArgKind::Number;
    case Kind::String:
      return ArgKind::String;
    case Kind::List:
      return ArgKind::List;
    case Kind::Map:
      return ArgKind::Map;
    case Kind::Function:
      return ArgKind::Function;
    case Kind::Object:
      return ArgKind::Object;
    case Kind::Nil:
      break;
  }
  return ArgKind::Any;
}

// Overloads with a `raw` entry are passed over; of the rest, the first match in the method's list
// wins.
template <class Matches>
const reflect::Overload* FindOverload(const reflect::Type& type, std::string_view name,
                                      Matches matches) {
  const reflect::Method* method = type.FindMethod(name);
  if (method == nullptr) return nullptr;
  for (const reflect::Overload& overload : method->overloads) {
    if (overload.raw == nullptr && matches(overload)) return &overload;
  }
  return nullptr;
}

}  // namespace

bool TakesExactly(const reflect::Parameter& parameter, const reflect::Value& argument,
                  const reflect::Registry& registry) {
  // Nil has to go first: ExactKind turns it into Any, so a parameter of kind Any would otherwise
  // accept it.
  if (argument.IsNil()) return false;
  const ArgKind kind = ExactKind(argument.kind());
  if (parameter.kind != kind) return false;
  if (kind != ArgKind::Object) return parameter.registeredType == nullptr;
  // Compares the registered types themselves, so an object of a derived class does not match a
  // parameter of its base class.
  return parameter.registeredType != nullptr &&
         registry.Find(std::type_index(*parameter.registeredType)) == argument.GetObject()->type;
}

const reflect::Overload* FindExact(const reflect::Type& type, std::string_view name,
                                   std::span<const reflect::Value> args) {
  return FindOverload(type, name, [&](const reflect::Overload& overload) {
    if (overload.parameters.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (!TakesExactly(overload.parameters[i], args[i], type.registry())) return false;
    }
    return true;
  });
}

const reflect::Overload* FindTextForm(const reflect::Type& type, std::string_view name) {
  // Only the kind of this value is compared, so its content does not matter.
  const reflect::Value text{std::string()};
  return FindExact(type, name, std::span<const reflect::Value>(&text, 1));
}

const reflect::Overload* FindParameterless(const reflect::Type& type, std::string_view name) {
  return FindExact(type, name, {});
}

reflect::Value InvokeOn(const reflect::Overload& overload, const reflect::ObjectRef* object,
                        std::span<const reflect::Value> args) {
  // A static overload gets a null self even when the caller passes an object.
  void* self = overload.isStatic || object == nullptr
                   ? nullptr
                   : reflect::SelfFor(*object, *overload.method->declaringType);
  return overload.Invoke(self, args);
}

}  // namespace CorvelFramework

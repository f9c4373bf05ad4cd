/*
 * Picks the overload that fits a list of values and words the errors when none does. Resolve first
 * tries Match, which asks each overload in turn, and inspects the candidates again only on
 * failure, so a successful call pays nothing for diagnostics. Type names are looked up in the
 * declaring type's registry when text is needed, which lets types registered later appear under
 * their registered names.
 */
#include "platform/reflect/member.h"

#include <algorithm>

#include "platform/reflect/error.h"
#include "platform/reflect/member_thunks.h"
#include "platform/reflect/registry.h"
#include "platform/reflect/type.h"

namespace reflect {
namespace {

std::string DescribeArguments(std::span<const Value> args) {
  std::string text = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    text += args[i].Describe();
  }
  return text + ")";
}

}  // namespace

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Any:
      return "any";
    case ArgKind::Boolean:
      return "boolean";
    case ArgKind::Integer:
      return "integer";
    case ArgKind::Number:
      return "number";
    case ArgKind::String:
      return "string";
    case ArgKind::Object:
      return "object";
    case ArgKind::List:
      return "list";
    case ArgKind::Map:
      return "map";
    case ArgKind::Function:
      return "function";
  }
  // Reached only by a value outside the enumerators; with no default label, the compiler can warn
  // when a new kind lacks a case.
  return "unknown";
}

std::string Parameter::Describe(const Registry& registry) const {
  if (registeredType == nullptr) return typeName;
  // Looked up on every call instead of cached, since the type may be registered after this
  // parameter was described.
  const Type* type = registry.Find(std::type_index(*registeredType));
  return type == nullptr ? typeName : type->FullName();
}

bool Overload::Accepts(std::span<const Value> args) const {
  if (raw != nullptr) return false;
  // Must precede the loop, which indexes parameters by argument position. Counts match exactly, so
  // a trailing nullable parameter cannot be left out.
  if (args.size() != parameters.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!parameters[i].accepts(args[i])) return false;
  }
  return true;
}

// Needs both the method and its declaring type to be set; neither pointer is checked.
const Registry& Overload::registry() const {
  return method->declaringType->registry();
}

std::string Overload::Describe() const {
  if (raw != nullptr) return method->DisplayName() + "(lua_State*)";
  std::string text = method->DisplayName() + "(";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) text += ", ";
    text += parameters[i].Describe(registry());
  }
  return text + ")";
}

const Overload* Method::Match(std::span<const Value> args) const {
  // The first fit wins, with no ranking by closeness. If a number parameter that also takes
  // integers is listed before an integer one, the integer 3 selects the number overload.
  for (const Overload& overload : overloads) {
    if (overload.Accepts(args)) return &overload;
  }
  return nullptr;
}

const Overload& Method::Resolve(std::span<const Value> args) const {
  if (const Overload* match = Match(args)) return *match;
  // A raw overload accepts no value list, so Match always fails for it; this gives that case its
  // own error before the count checks below.
  if (Raw() != nullptr) detail::ThrowRawCall(*this);
  std::vector<const Overload*> sameCount;
  for (const Overload& overload : overloads) {
    if (overload.parameters.size() == args.size()) sameCount.push_back(&overload);
  }
  if (sameCount.empty()) {
    throw ArgumentError("no overload of " + DisplayName() + " takes " +
                        std::to_string(args.size()) + " arguments");
  }
  if (sameCount.size() == 1) {
    // One candidate: name the argument that does not fit, as a direct call would.
    const Overload& only = *sameCount.front();
    // With overloads of one and two parameters and two arguments given, only the second is a
    // candidate; if its second argument is refused, the error names argument 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (only.parameters[i].accepts(args[i])) continue;
      throw ArgumentError("argument " + std::to_string(i + 1) + " of " + DisplayName() +
                          ": expected " + only.parameters[i].Describe(declaringType->registry()) +
                          ", got " + args[i].Describe());
    }
  }
  // With several overloads of the right count, no single argument is to blame, so the whole list
  // is described.
  throw ArgumentError("no overload of " + DisplayName() + " accepts " + DescribeArguments(args));
}

std::string Method::DisplayName() const {
  const std::string typeName(declaringType->Name());
  return isConstructor ? typeName + " constructor" : typeName + "." + name;
}

void Property::Set(void* self, const Value& value) const {
  // A null setter is what marks a property read-only; testing it here avoids a call through a null
  // pointer.
  if (setter == nullptr) throw Error(DisplayName() + " is read-only");
  setter(*this, self, value);
}

const Registry& Property::registry() const {
  return declaringType->registry();
}

std::string Property::TypeName() const {
  if (registeredType == nullptr) return typeName;
  const Type* type = registry().Find(std::type_index(*registeredType));
  return type == nullptr ? typeName : type->FullName();
}

std::string Property::DisplayName() const {
  return std::string(declaringType->Name()) + "." + name;
}

}  // namespace reflect

/*
 * Formats the errors for the templates in the header, out of line so that all instantiations share
 * one copy. None of these functions returns; each ends in an ArgumentError.
 */
#include "platform/reflect/member_thunks.h"

namespace reflect::detail {

void ThrowArity(const Overload& overload, std::size_t got) {
  throw ArgumentError(overload.method->DisplayName() + " takes " +
                      std::to_string(overload.parameters.size()) + " arguments, got " +
                      std::to_string(got));
}

void ThrowNoSelf(std::string_view member) {
  throw ArgumentError(std::string(member) + " needs an object");
}

void ThrowRawCall(const Method& method) {
  throw ArgumentError(method.DisplayName() +
                      " works on the calling script's stack; it cannot be called with values");
}

// Has the same signature as InvokeMethod, so it can stand where a value-call thunk is expected;
// the object and the values go unread.
Value RefuseValues(const Overload& overload, void*, std::span<const Value>) {
  ThrowRawCall(*overload.method);
}

void ThrowValue(const Property& property, const Error& error) {
  throw ArgumentError("value of " + property.DisplayName() + ": " + error.what());
}

}  // namespace reflect::detail

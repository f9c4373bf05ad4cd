#pragma once

#include <span>
#include <string_view>

#include "platform/reflect/member.h"
#include "platform/reflect/type.h"
#include "platform/reflect/value.h"

namespace CorvelFramework {

// Finding a method by name and parameter types, as the module host routes calls: a parameter
// matches an argument only when it takes exactly the argument's run-time kind (a text, a
// dictionary, an object of exactly its class); nil matches none.
bool TakesExactly(const reflect::Parameter& parameter, const reflect::Value& argument,
                  const reflect::Registry& registry);

// The overload of `name` whose parameters take exactly these arguments, or null.
const reflect::Overload* FindExact(const reflect::Type& type, std::string_view name,
                                   std::span<const reflect::Value> args);
// The overload of `name` taking one text, or null.
const reflect::Overload* FindTextForm(const reflect::Type& type, std::string_view name);
// The overload of `name` taking nothing, or null.
const reflect::Overload* FindParameterless(const reflect::Type& type, std::string_view name);

// Calls an overload found on `type` on the object (none for a static one).
reflect::Value InvokeOn(const reflect::Overload& overload, const reflect::ObjectRef* object,
                        std::span<const reflect::Value> args);

}  // namespace CorvelFramework

#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// Configuration values and request parameters keep their JSON kind as registry values: texts,
// integers, numbers, booleans, nil, and nested objects (maps, in their order) and lists.
reflect::Value FromJson(const nlohmann::ordered_json& json);
// Host objects and functions have no JSON form: Error.
nlohmann::ordered_json ToJson(const reflect::Value& value);

// How the SDK reads any value as text: a text unchanged, nil as "", a number in decimal, a
// boolean as "true" or "false", an object or list as compact JSON.
std::string TextForm(const reflect::Value& value);
std::string TextForm(const nlohmann::ordered_json& json);

}  // namespace CorvelFramework

#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/object.h"
#include "platform/reflect/value.h"

namespace engine {

// The catalogue asset a key names, or null with `error` saying why.
using AssetResolver = std::function<Object*(const std::string& key, std::string& error)>;

// How authored descriptions (object templates, sequence assets) set fields by name:
//  - {"asset": KEY} is the catalogue asset of that key, through `resolveAsset` (a template
//    gives its root object, or the root's transform for a field that takes a transform);
//  - {"ref": path} goes to `reference` when given (object templates resolve it afterwards);
//  - {"keys": [...]} on a curve field is an AnimationCurve;
//  - another JSON object sets the members of a value-type field one by one, keeping the rest;
//  - anything else is converted as a plain value.
struct JsonFieldRules {
  AssetResolver resolveAsset;
  std::function<void(const reflect::Value& target, const std::string& member,
                     const std::string& path)>
      reference;
};

// A field the description cannot set; the message names the type and the member.
struct JsonFieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws JsonFieldError.
void ApplyJsonField(const reflect::Value& target, const std::string& member,
                    const nlohmann::json& value, const JsonFieldRules& rules);

}  // namespace engine

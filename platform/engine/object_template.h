#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/json_fields.h"
#include "platform/reflect/registry.h"

namespace engine {

// Builds template object trees (outside every scene) from their JSON description:
//   {"name": "hero", "active": true, "layer": 5,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w], "scale": [...],
//    "components": [{"type": "full.Type.Name", "fields": {"speed": 3, "axis": {"y": 1},
//                    "target": {"ref": "arm/hand"}}}],
//    "children": [ ...the same shape... ]}
// Components are made through the type registry by full name and their fields set by name; a
// JSON object sets the members of a value-type field one by one, and {"ref": path} refers to the
// object at that path below the root ("" is the root itself), or to the first of its components
// the field accepts; {"asset": KEY} is a catalogue asset, through `resolveAsset` (json_fields.h).
// Main thread only.
class ObjectTemplate {
 public:
  struct Result {
    GameObject* root = nullptr;
    std::string error;
    bool ok() const { return root != nullptr; }
  };

  // On failure nothing of the tree is left behind.
  static Result BuildFromText(std::string_view jsonText,
                              const reflect::Registry& registry = reflect::Registry::Global(),
                              AssetResolver resolveAsset = {});
  static Result Build(const nlohmann::json& description,
                      const reflect::Registry& registry = reflect::Registry::Global(),
                      AssetResolver resolveAsset = {});
};

}  // namespace engine

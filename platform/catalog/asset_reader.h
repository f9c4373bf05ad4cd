#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/catalog/asset_kind.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/object.h"

namespace catalog {

// Makes the engine asset an entry's bytes describe, as the requested type. A material's
// "mainTexture" names another entry, read through `readEntry`; {"asset": KEY} field values in
// object templates and sequence assets go to `resolveAsset`. Main thread only.
//   .mat: {"shader": "name", "mainTexture": "entry.png", "floats": {"_X": 1}, "ints": {...},
//          "vectors": {"_V": [x, y, z, w]}, "colors": {"_Color": [r, g, b, a]},
//          "keywords": ["_EMISSION"]}
//   .shader: the shader's name, or {"name": ..., "supported": bool, "properties": [...]}
class AssetReader {
 public:
  using EntryReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>;

  struct Result {
    engine::Object* asset = nullptr;
    std::string error;
  };

  explicit AssetReader(EntryReader readEntry, engine::AssetResolver resolveAsset = {})
      : readEntry_(std::move(readEntry)), resolveAsset_(std::move(resolveAsset)) {}

  Result Read(const std::string& entry, AssetKind kind, std::type_index requested,
              std::vector<std::uint8_t> bytes) const;

 private:
  Result ReadTexture(const std::string& name, std::type_index requested,
                     const std::vector<std::uint8_t>& bytes) const;
  Result ReadMaterial(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  static Result ReadShader(const std::vector<std::uint8_t>& bytes);

  EntryReader readEntry_;
  engine::AssetResolver resolveAsset_;
};

}  // namespace catalog

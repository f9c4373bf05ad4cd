/*
 * Answers for the block as a whole by asking all five tables; a new table must join both checks.
 */
#include "platform/engine/material_property_block.h"

namespace engine {

bool MaterialPropertyBlock::HasProperty(std::string_view property) const {
  return floats_.contains(property) || ints_.contains(property) || vectors_.contains(property) ||
         colors_.contains(property) || textures_.contains(property);
}

bool MaterialPropertyBlock::isEmpty() const {
  return floats_.empty() && ints_.empty() && vectors_.empty() && colors_.empty() &&
         textures_.empty();
}

// Assigning a fresh block empties every table, ones added later included.
void MaterialPropertyBlock::Clear() {
  *this = MaterialPropertyBlock();
}

}  // namespace engine

#pragma once

#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/material_property_block.h"
#include "platform/engine/object.h"

namespace engine {

// What draws an object: a shared material, the renderer's own copy of it, a sorting order and
// a property block. Main thread only.
class Renderer : public Component {
 public:
  Material* sharedMaterial() const { return sharedMaterial_.get(); }
  void SetSharedMaterial(Ref<Material> material);
  // The renderer's own material: the first read copies the shared one, and the copy becomes
  // the shared material too, so later reads (and other users of the shared one here) see it.
  // None while there is no shared material.
  Material* material();
  // Taken as the renderer's own material and as the shared one.
  void SetMaterial(Ref<Material> material);

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  bool HasPropertyBlock() const { return propertyBlock_.has_value(); }
  // Copies the renderer's block into `block` (an empty one when it has none).
  void GetPropertyBlock(MaterialPropertyBlock& block) const;
  // Keeps a copy; an empty block removes the renderer's.
  void SetPropertyBlock(const MaterialPropertyBlock& block);

 private:
  Ref<Material> sharedMaterial_;
  Ref<Material> ownMaterial_;
  int sortingOrder_ = 0;
  std::optional<MaterialPropertyBlock> propertyBlock_;
};

class MeshRenderer final : public Renderer {};

class ParticleSystemRenderer final : public Renderer {};

}  // namespace engine

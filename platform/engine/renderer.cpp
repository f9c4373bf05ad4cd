/*
 * Gives a renderer its own material by copying the shared one on first read, and keeps an optional
 * property block. A material counts as the renderer's own only while ownMaterial_ and
 * sharedMaterial_ are the same object.
 */
#include "platform/engine/renderer.h"

#include "platform/engine/engine.h"

namespace engine {

void Renderer::SetSharedMaterial(Ref<Material> material) {
  // Forgets the earlier copy, so the next material() call copies the new one.
  if (!(material == ownMaterial_)) ownMaterial_ = nullptr;
  sharedMaterial_ = std::move(material);
}

Material* Renderer::material() {
  if (Material* own = ownMaterial_.get(); own != nullptr && own == sharedMaterial_.get()) {
    return own;
  }
  Material* shared = sharedMaterial_.get();
  if (shared == nullptr) return nullptr;
  Material* copy =
      Engine::Current().CreateObject<Material>(*shared, shared->name() + " (Instance)");
  ownMaterial_ = copy;
  sharedMaterial_ = copy;
  return copy;
}

void Renderer::SetMaterial(Ref<Material> material) {
  // With both set alike, material() returns this one without copying.
  ownMaterial_ = material;
  sharedMaterial_ = std::move(material);
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& block) const {
  block = propertyBlock_.value_or(MaterialPropertyBlock());
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
  if (block.isEmpty()) {
    propertyBlock_.reset();
  } else {
    propertyBlock_ = block;
  }
}

}  // namespace engine

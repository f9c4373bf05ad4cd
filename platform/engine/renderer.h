#pragma once

#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/object.h"

namespace engine {

// What draws an object: here only the shared material that the asset size estimate and the
// shader redirect read. Main thread only.
class Renderer final : public Component {
 public:
  Material* sharedMaterial() const { return sharedMaterial_.get(); }
  void SetSharedMaterial(Ref<Material> material) { sharedMaterial_ = std::move(material); }

 private:
  Ref<Material> sharedMaterial_;
};

}  // namespace engine

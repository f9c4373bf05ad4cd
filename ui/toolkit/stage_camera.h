#pragma once

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace Loomkit {

// Makes its object's camera show the UI the way the stage camera does: orthographic at the
// stage's camera size, the camera added when the object has none. Main thread only.
class StageCamera final : public engine::Behaviour {
 public:
  void Awake() override;

  engine::Ref<engine::Camera> cachedCamera;
};

}  // namespace Loomkit

#pragma once

#include "platform/engine/component.h"

namespace Vexel {

// Placed by effect content on an object that must show the UI: adds a stage camera component
// before its first frame, a further one when the object already has one. Main thread only.
class AddCameraComponent final : public engine::Behaviour {
 public:
  void Start() override;
};

}  // namespace Vexel

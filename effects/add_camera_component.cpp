/*
 * Attaches one more stage camera per Start call, without checking for others.
 */
#include "effects/add_camera_component.h"

#include "platform/engine/game_object.h"
#include "ui/toolkit/stage_camera.h"

namespace Vexel {

void AddCameraComponent::Start() {
  gameObject()->AddComponent<Loomkit::StageCamera>();
}

}  // namespace Vexel

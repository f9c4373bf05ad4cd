/*
 * An existing camera is reused but its projection and size are overwritten on waking; cachedCamera
 * is set last.
 */
#include "ui/toolkit/stage_camera.h"

#include "platform/engine/game_object.h"
#include "ui/toolkit/stage.h"

namespace Loomkit {

void StageCamera::Awake() {
  engine::Camera* camera = gameObject()->GetOrAddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(Stage::kDefaultCameraSize);
  cachedCamera = camera;
}

}  // namespace Loomkit

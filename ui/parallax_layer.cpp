/*
 * Keeps a reference pose of the camera and the layer, and in each LateUpdate computes the position
 * anew from it plus the camera's change, so rounding does not build up. InitAfterAFrame records
 * the pose and opens the gate that LateUpdate checks; the refresh methods replace parts of it
 * later.
 */
#include "ui/parallax_layer.h"

#include <cmath>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

void ParallaxLayer::Init() {
  StartCoroutine(InitAfterAFrame());
}

engine::Routine ParallaxLayer::InitAfterAFrame() {
  co_await engine::NextFrame{};
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    WarnOnce("no main camera");
    co_return;
  }
  cameraTransform = camera->transform();
  engine::Transform* cam = cameraTransform.get();
  startCameraPos = cam->position();
  startPos = transform()->position();
  startCameraRotate = cam->eulerAngles();
  startRotate = transform()->eulerAngles();
  // Set last, so LateUpdate works only with a complete reference.
  hasInitBool = true;
}

void ParallaxLayer::RefreshStartPos() {
  engine::Transform* cam = cameraTransform.get();
  if (cam == nullptr) return;
  startCameraPos = cam->position();
  // Camera and layer are recorded together, so the next LateUpdate starts from the layer's present
  // place without a jump.
  startPos = transform()->position();
}

void ParallaxLayer::RefreshStartRotation() {
  engine::Transform* cam = cameraTransform.get();
  if (cam == nullptr) return;
  startCameraRotate = cam->eulerAngles();
  startRotate = transform()->eulerAngles();
}

float ParallaxLayer::GetRotateAngle(float angle) {
  // The remainder keeps its sign and lies within one turn, so a single correction is enough: -340
  // becomes 20, and 540 becomes 180.
  angle = std::fmod(angle, 360.0f);
  if (angle > 180) return angle - 360;
  if (angle <= -180) return angle + 360;
  return angle;
}

void ParallaxLayer::WarnOnce(const char* what) {
  // One flag serves both messages, so a layer that warned of no main camera is silent if a later
  // camera goes.
  if (warned_) return;
  warned_ = true;
  engine::Debug::LogWarning("ParallaxLayer on " + gameObject()->name() + ": " + what +
                            ", the layer stays put");
}

void ParallaxLayer::LateUpdate() {
  if (!hasInitBool) return;
  engine::Transform* cam = cameraTransform.get();
  if (cam == nullptr) {
    WarnOnce("its camera is gone");
    return;
  }
  engine::Vector3 p = startPos;
  const float m = 1 - multiplier;
  if (parallaxType == ParallaxType::ROTATION) {
    const engine::Vector3 e = cam->eulerAngles();
    // For an unturned layer, a camera going from 350 to 10 gives -340, which becomes a turn of 20
    // and not a jump.
    const float ay = GetRotateAngle(startRotate.y + (e.y - startCameraRotate.y));
    p.x += conversionFloat * (m * ay);
    if (!horizontalOnly) {
      const float ax = GetRotateAngle(startRotate.x + (e.x - startCameraRotate.x));
      p.y += conversionFloat * (m * ax);
    }
  } else {
    const engine::Vector3 c = cam->position();
    p.x += m * (c.x - startCameraPos.x);
    if (!horizontalOnly) {
      p.y += m * (c.y - startCameraPos.y);
      p.z += m * (c.z - startCameraPos.z);
    }
  }
  transform()->SetPosition(p);
}

}  // namespace Mox::Dravel

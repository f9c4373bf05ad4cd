/*
 * Helpers that place a camera, work out its view corners, build layer masks and stack one camera
 * on another. The placing and corner functions go through one check that throws for an absent
 * camera, while stacking quietly does nothing.
 */
#include "ui/camera_util.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/render/additional_camera_data.h"

namespace Mox::Dravel {
namespace {

// Rejects a destroyed camera as well as a null one, and puts the calling function's name into the
// message.
engine::Transform* TransformOf(engine::Camera* camera, const char* operation) {
  if (!engine::Alive(camera)) {
    throw std::invalid_argument(std::string("CameraUtil.") + operation + ": no camera");
  }
  return camera->transform();
}

// Adds the data component on first use, so callers need no null check.
render::AdditionalCameraData* DataOf(engine::Camera* camera) {
  render::AdditionalCameraData* data = render::AdditionalCameraData::Of(camera);
  return data ? data : camera->gameObject()->AddComponent<render::AdditionalCameraData>();
}

}  // namespace

std::uint32_t CameraUtil::CalcCullingMask(const std::vector<int>& layerMaskIntList) {
  std::uint32_t mask = 0;
  // The remainder keeps the sign of the layer and the & 31 then wraps it: 37 gives bit 5, and -1
  // gives bit 31.
  for (const int layer : layerMaskIntList) mask |= 1u << ((layer % 32) & 31);
  return mask;
}

void CameraUtil::SetPosition(engine::Camera* camera, float x, float y, float z) {
  TransformOf(camera, "SetPosition")->SetLocalPosition({x, y, z});
}

void CameraUtil::SetRotation(engine::Camera* camera, float x, float y, float z) {
  TransformOf(camera, "SetRotation")->SetEulerAngles({x, y, z});
}

void CameraUtil::SetScale(engine::Camera* camera, float x, float y, float z) {
  TransformOf(camera, "SetScale")->SetLocalScale({x, y, z});
}

std::array<engine::Vector3, 4> CameraUtil::getCameraFovPositionByDistance(engine::Camera* cam,
                                                                          float distance) {
  const engine::Transform* transform = TransformOf(cam, "getCameraFovPositionByDistance");
  // Half the plane's height, with the angle turned from degrees to radians. At 90 degrees and
  // distance 1, h is tan 45° = 1; an aspect of 2 then makes w 2.
  const float h = std::tan(cam->fieldOfView() * 0.5f * std::numbers::pi_v<float> / 180) * distance;
  const float w = h * cam->aspect();
  const engine::Vector3 p = transform->position();
  const engine::Vector3 r = transform->right();
  const engine::Vector3 u = transform->up();
  const engine::Vector3 ahead = transform->forward() * distance;
  return {p - r * w + u * h + ahead, p + r * w + u * h + ahead, p - r * w - u * h + ahead,
          p + r * w - u * h + ahead};
}

engine::Component* CameraUtil::GetCameraComponent(engine::Camera*, const std::string&) {
  return nullptr;
}

void CameraUtil::addStackCamera(engine::Camera* main, engine::Camera* addition) {
  // Checked before either DataOf call, so a refused request adds no data component to the camera
  // that is present.
  if (!engine::Alive(main) || !engine::Alive(addition)) return;
  DataOf(addition)->SetRenderType(render::CameraRenderType::Overlay);
  DataOf(main)->AddToStack(addition);
}

}  // namespace Mox::Dravel

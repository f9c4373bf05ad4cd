/*
 * Keeps a list of the existing cameras and turns screen points into world rays. The constructor
 * and destructor keep the list in step with the objects, while main and allCameras filter it,
 * since a destroyed camera stays listed until its memory is released. Rays combine the screen
 * size, the aspect and the transform's axes.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"

namespace engine {

namespace {

std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

Camera::Camera() {
  Cameras().push_back(this);
}

Camera::~Camera() {
  std::erase(Cameras(), this);
}

Camera* Camera::main() {
  for (Camera* camera : Cameras()) {
    if (camera->isMain_ && !camera->destroyed() && camera->isActiveAndEnabled()) return camera;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> live;
  for (Camera* camera : Cameras()) {
    if (!camera->destroyed()) live.push_back(camera);
  }
  return live;
}

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  return Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 1.0f;
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  // At least 1, so an empty screen cannot cause a division by zero.
  const float width = static_cast<float>(std::max(Screen::width(), 1));
  const float height = static_cast<float>(std::max(Screen::height(), 1));
  // The point in [-1, 1] across the view.
  const float nx = screenPoint.x / width * 2 - 1;
  const float ny = screenPoint.y / height * 2 - 1;
  const Transform* t = transform();
  const Vector3 position = t ? t->position() : Vector3{};
  const Vector3 right = t ? t->right() : Vector3::right();
  const Vector3 up = t ? t->up() : Vector3::up();
  const Vector3 forward = t ? t->forward() : Vector3::forward();
  if (orthographic_) {
    const Vector3 origin = position + right * (nx * orthographicSize_ * aspect()) +
                           up * (ny * orthographicSize_) + forward * nearClipPlane_;
    return {origin, forward};
  }
  // Half the angle in radians. For 60 degrees the tangent is about 0.577, the view's half height
  // one unit ahead.
  const float halfHeight = std::tan(fieldOfView_ * std::numbers::pi_v<float> / 360);
  const Vector3 throughPlane =
      forward + right * (nx * halfHeight * aspect()) + up * (ny * halfHeight);
  // The origin uses the vector before normalizing, while its forward part is still 1, so it lies
  // on the near plane off centre too.
  return {position + throughPlane * nearClipPlane_, throughPlane.normalized()};
}

}  // namespace engine

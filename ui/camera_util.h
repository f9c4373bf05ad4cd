#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {
class Camera;
class Component;
}  // namespace engine

namespace Mox::Dravel {

// Script helpers for cameras. Those taking a camera throw std::invalid_argument for none.
// Main thread only.
class CameraUtil {
 public:
  // Bit (layer mod 32) & 31 for each layer, so a negative layer never shifts by a negative count.
  static std::uint32_t CalcCullingMask(const std::vector<int>& layerMaskIntList);
  static void SetPosition(engine::Camera* camera, float x, float y, float z);
  // World Euler angles.
  static void SetRotation(engine::Camera* camera, float x, float y, float z);
  static void SetScale(engine::Camera* camera, float x, float y, float z);
  // The view plane's corners at `distance`: top left, top right, bottom left, bottom right.
  static std::array<engine::Vector3, 4> getCameraFovPositionByDistance(engine::Camera* cam,
                                                                       float distance);
  // There is no virtual-camera package: always none.
  static engine::Component* GetCameraComponent(engine::Camera* main, const std::string& type);
  // `addition` renders as an overlay camera after `main`, appended to its stack once; nothing
  // unless both are present.
  static void addStackCamera(engine::Camera* main, engine::Camera* addition);
};

}  // namespace Mox::Dravel

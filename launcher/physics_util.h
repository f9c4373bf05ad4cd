#pragma once

#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/physics.h"

namespace engine {
class Transform;
}  // namespace engine

namespace Mox::Dravel {

// Physics queries whose engine form has out-parameters. Main thread only.
class PhysicsUtil {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.PhysicsUtil";

  // The transform of the first collider the ray enters (every layer, no length limit); none
  // when it hits nothing.
  static engine::Transform* GetRaycastTransform(const engine::Ray& ray);
  // The distance along the ray at which it meets the plane, as the plane-ray test gives it:
  // negative when the plane lies behind, 0 when the ray runs parallel to it.
  static float GetRaycastDistance(const engine::Plane& plane, const engine::Ray& ray);
};

}  // namespace Mox::Dravel

/*
 * Wraps the engine's ray tests so that their out-parameters come back as return values.
 */
#include "launcher/physics_util.h"

namespace Mox::Dravel {

engine::Transform* PhysicsUtil::GetRaycastTransform(const engine::Ray& ray) {
  engine::RaycastHit hit;
  // Read `hit` only after a hit.
  return engine::Physics::Raycast(ray, &hit) ? hit.transform() : nullptr;
}

float PhysicsUtil::GetRaycastDistance(const engine::Plane& plane, const engine::Ray& ray) {
  float enter = 0;
  plane.Raycast(ray, &enter);
  return enter;
}

}  // namespace Mox::Dravel

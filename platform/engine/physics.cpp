/*
 * Tests rays against planes and box shapes and finds the nearest collider hit in the current
 * engine. Each cast normalises the ray direction in world space and then moves the ray into the
 * collider's own space, where the box is axis-aligned. The local direction is left unnormalised,
 * so a parameter found there is already the world distance and hits on differently scaled objects
 * compare directly. Both searches walk all engine objects and skip colliders that are not on
 * active ones.
 */
#include "platform/engine/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// The ray in a transform's own space; the parameter along it stays the same.
Ray ToLocal(const Transform& transform, const Ray& ray) {
  // Moving two points and subtracting applies the scale to the direction as well. With a scale of
  // 2 along x, a unit x direction becomes 0.5 long, so parameter 4 covers 2 local units and still
  // means 4 in the world.
  const Vector3 origin = transform.InverseTransformPoint(ray.origin);
  return {origin, transform.InverseTransformPoint(ray.origin + ray.direction) - origin};
}

template <class T>
bool Takes(const T* collider) {
  return collider->gameObject() != nullptr && collider->gameObject()->activeInHierarchy();
}

}  // namespace

// Normal is declared before distance and so is set first; distance relies on the unit normal.
// Normal (0, 2, 0) through (0, 1, 0) gives (0, 1, 0) and -1.
Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

bool Plane::Raycast(const Ray& ray, float* enter) const {
  const Vector3 direction = ray.direction.normalized();
  const float along = Vector3::Dot(direction, normal);
  // For the plane y = 1 and an origin at y = 5 this is -5 + 1 = -4; looking straight down, along
  // is -1 and the ray enters at 4.
  const float towards = -Vector3::Dot(ray.origin, normal) - distance;
  if (std::fabs(along) < 1e-6f) {
    *enter = 0;
    return false;
  }
  *enter = towards / along;
  // An origin lying on the plane gives 0, which does not count as a meeting ahead.
  return *enter > 0;
}

Transform* RaycastHit::transform() const {
  return collider ? collider->transform() : nullptr;
}

Transform* RaycastHit2D::transform() const {
  return collider ? collider->transform() : nullptr;
}

bool BoxCollider::Raycast(const Ray& ray, float* distance) const {
  const Vector3 direction = ray.direction.normalized();
  if (direction == Vector3::zero()) return false;
  const Ray local = ToLocal(*transform(), {ray.origin, direction});
  const float o[3] = {local.origin.x, local.origin.y, local.origin.z};
  const float d[3] = {local.direction.x, local.direction.y, local.direction.z};
  const float c[3] = {center.x, center.y, center.z};
  const float h[3] = {size.x / 2, size.y / 2, size.z / 2};
  // The interval starts unbounded and each axis narrows it to the stretch of the ray between that
  // pair of faces. What remains after all three lies inside the box.
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float low = c[axis] - h[axis], high = c[axis] + h[axis];
    // A ray parallel to these faces never crosses them: it misses when it starts outside them, and
    // otherwise this axis sets no limit. This also avoids dividing by almost zero.
    if (std::fabs(d[axis]) < 1e-9f) {
      if (o[axis] < low || o[axis] > high) return false;
      continue;
    }
    float t0 = (low - o[axis]) / d[axis];
    float t1 = (high - o[axis]) / d[axis];
    // A negative direction meets the high face first.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
  }
  // An empty interval is a miss. A negative entry means the origin is inside the box or past it;
  // an origin exactly on the near face still hits at 0.
  if (enter > exit || enter < 0) return false;
  *distance = enter;
  return true;
}

bool BoxCollider2D::Contains(Vector2 local) const {
  return std::fabs(local.x - offset.x) <= size.x / 2 && std::fabs(local.y - offset.y) <= size.y / 2;
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit) {
  RaycastHit nearest;
  nearest.distance = std::numeric_limits<float>::infinity();
  for (Object* object : Engine::Current().AllObjects()) {
    const auto* collider = dynamic_cast<Collider*>(object);
    float distance = 0;
    if (collider == nullptr || !Takes(collider) || !collider->Raycast(ray, &distance)) continue;
    // The strict comparison keeps the first collider found when two are equally far.
    if (distance < nearest.distance) {
      nearest.distance = distance;
      nearest.collider = const_cast<Collider*>(collider);
    }
  }
  if (nearest.collider == nullptr) return false;
  nearest.point = ray.origin + ray.direction.normalized() * nearest.distance;
  // The caller's hit is written only on success and may be null.
  if (hit) *hit = nearest;
  return true;
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray) {
  RaycastHit2D nearest;
  nearest.distance = std::numeric_limits<float>::infinity();
  const Vector3 direction = ray.direction.normalized();
  for (Object* object : Engine::Current().AllObjects()) {
    auto* collider = dynamic_cast<Collider2D*>(object);
    if (collider == nullptr || !Takes(collider)) continue;
    const Ray local = ToLocal(*collider->transform(), {ray.origin, direction});
    if (std::fabs(local.direction.z) < 1e-9f) continue;
    // The shape lies in the local plane z = 0, so this is where the ray's z reaches zero.
    const float t = -local.origin.z / local.direction.z;
    const Vector3 crossing = local.GetPoint(t);
    if (t < 0 || t >= nearest.distance || !collider->Contains({crossing.x, crossing.y})) continue;
    nearest.distance = t;
    nearest.collider = collider;
  }
  // A fresh result is returned because nearest still holds an infinite distance.
  if (nearest.collider == nullptr) return {};
  const Vector3 point = ray.origin + direction * nearest.distance;
  nearest.point = {point.x, point.y};
  return nearest;
}

}  // namespace engine

#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// A plane through a point with a normal (normalised), as the engine's plane-ray test sees it.
struct Plane {
  Plane(Vector3 inNormal, Vector3 inPoint);

  // Where the ray meets the plane, in distances along its (normalised) direction: true for a
  // meeting ahead of its origin. `enter` is 0 when the ray runs parallel to the plane, and
  // negative when the plane lies behind.
  bool Raycast(const Ray& ray, float* enter) const;

  Vector3 normal;
  float distance = 0;
};

class Collider;
class Collider2D;

struct RaycastHit {
  Vector3 point;
  float distance = 0;
  Collider* collider = nullptr;
  Transform* transform() const;
};

struct RaycastHit2D {
  Vector2 point;
  float distance = 0;
  Collider2D* collider = nullptr;
  explicit operator bool() const { return collider != nullptr; }
  Transform* transform() const;
};

// A 3D collider: a shape in its object's space (position, rotation and scale apply). Colliders
// of active objects take part in ray casts.
class Collider : public Component {
 public:
  // The distance along the ray's normalised direction at which it enters the shape; false
  // when it misses or starts inside it.
  virtual bool Raycast(const Ray& ray, float* distance) const = 0;
};

// A box of `size` around `center`, in its object's space.
class BoxCollider final : public Collider {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};

  bool Raycast(const Ray& ray, float* distance) const override;
};

// A 2D collider: a shape in the x-y plane of its object's space.
class Collider2D : public Component {
 public:
  // The local x-y point of the shape where the ray crosses its plane.
  virtual bool Contains(Vector2 local) const = 0;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 offset;
  Vector2 size{1, 1};

  bool Contains(Vector2 local) const override;
};

// Ray casts against the colliders of active objects: every layer, no distance limit. Main
// thread only.
class Physics {
 public:
  // The nearest collider the ray enters.
  static bool Raycast(const Ray& ray, RaycastHit* hit);
};

class Physics2D {
 public:
  // The nearest 2D collider whose plane the ray crosses ahead of its origin inside the shape;
  // an empty hit when none.
  static RaycastHit2D GetRayIntersection(const Ray& ray);
};

}  // namespace engine

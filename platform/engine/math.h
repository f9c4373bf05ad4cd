/*
 * Small float structs passed by value, with the arithmetic that rotations and geometry build on:
 * Vector3's distance and normalizing go through its magnitude, which goes through Dot. Default
 * member values make a fresh vector zero, a fresh quaternion the identity and a fresh colour
 * opaque black. The defaulted == compares members exactly, so results that differ only by rounding
 * are unequal.
 */
#pragma once

#include <cmath>

// The engine's value types. Angles are in degrees where the engine shows them (Euler angles),
// rotations compose as in a left-handed, y-up world: Euler angles apply z, then x, then y.
namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vector2, Vector2) = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  friend bool operator==(Vector3, Vector3) = default;

  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // right crossed with up gives forward: (1, 0, 0) and (0, 1, 0) make (0, 0, 1). Swapping the
  // operands flips the sign.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // t is not clamped: 0 gives a, and 1.5 lands half the span beyond b.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  float magnitude() const { return std::sqrt(Dot(*this, *this)); }
  Vector3 normalized() const {
    float length = magnitude();
    // A vector too short to hold a reliable direction becomes zero, so callers can get length 0
    // instead of 1.
    return length > 1e-5f ? *this / length : zero();
  }
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(Vector4, Vector4) = default;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation by z, then x, then y degrees, as the inspector's Euler angles mean.
  static Quaternion Euler(Vector3 degrees);
  // Negating the vector part inverts a unit quaternion only, as nothing divides by the squared
  // length.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  // Euler angles in [0, 360) that reproduce this rotation.
  Vector3 eulerAngles() const;

  friend Quaternion operator*(Quaternion a, Quaternion b);
  friend Vector3 operator*(Quaternion q, Vector3 v);
  friend bool operator==(Quaternion, Quaternion) = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(Color, Color) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // Low edges are inside and high edges outside: with x = 0 and width = 10, 0 counts and 10 does
  // not, so adjoining rects do not both claim their shared edge.
  bool Contains(Vector2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend bool operator==(Rect, Rect) = default;
};

// extents is half the size: center 5 with extent 2 spans 3 to 7 on that axis.
struct Bounds {
  Vector3 center, extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  friend bool operator==(Bounds, Bounds) = default;
};

struct Ray {
  Vector3 origin, direction;
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
  friend bool operator==(Ray, Ray) = default;
};

}  // namespace engine

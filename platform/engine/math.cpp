/*
 * Implements quaternion rotation and its conversion to and from Euler angles. Euler builds one
 * quaternion per axis through AngleAxis and multiplies them; eulerAngles undoes that by reading
 * the angles back from rotation matrix entries. Rotating a vector and reading angles both take the
 * quaternion to have unit length.
 */
#include "platform/engine/math.h"

#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input, so -90 is still -90 here and becomes 270.
  if (wrapped < 0) wrapped += 360.0f;
  // fmod can land on 360 after rounding a tiny negative value.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

// Applied to a vector, a * b turns it by b first and then by a, so operand order matters.
Quaternion operator*(Quaternion a, Quaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(Quaternion q, Vector3 v) {
  Vector3 u{q.x, q.y, q.z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 degrees) {
  Quaternion qx = AngleAxis(degrees.x, Vector3::right());
  Quaternion qy = AngleAxis(degrees.y, Vector3::up());
  Quaternion qz = AngleAxis(degrees.z, Vector3::forward());
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): the rotation matrix of y*x*z has -sin(x) at m12.
  float m12 = 2.0f * (y * z - w * x);
  float sinX = -m12;
  Vector3 angles;
  // Past about 89.2 degrees of x, both atan2 pairs below shrink towards zero, and y and z can no
  // longer be told apart reliably.
  if (std::fabs(sinX) < 0.9999f) {
    angles.x = std::asin(sinX);
    angles.y = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    angles.z = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  } else {
    // Gimbal lock: fold the z turn into y.
    angles.x = std::copysign(std::numbers::pi_v<float> / 2.0f, sinX);
    angles.y = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    angles.z = 0;
  }
  return {WrapDegrees(angles.x * kRadToDeg), WrapDegrees(angles.y * kRadToDeg),
          WrapDegrees(angles.z * kRadToDeg)};
}

}  // namespace engine

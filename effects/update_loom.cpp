#include "effects/update_loom.h"

#include "platform/engine/transform.h"
#include "ui/toolkit/g_object.h"

namespace Vexel {
namespace {

// The stored angles come back in [0, 360); the editor shows a turn of -30 as -30, not 330.
float InspectorAngle(float degrees) {
  return degrees > 180 ? degrees - 360 : degrees;
}

}  // namespace

void UpdateLoom::Awake() {
  Instance = this;
}

void UpdateLoom::Start() {
  gObject = LinkedGObject(gameObject());
}

void UpdateLoom::Update() {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // Both read before any write: each UI write lays the whole placement onto this very
  // transform again.
  const engine::Vector3 scale = transform()->localScale();
  const engine::Vector3 angles = GetInspectorRotationValueMethod(*transform());
  target->SetScale(scale.x, scale.y);
  target->SetRotation(-angles.z);
  target->SetRotationX(angles.x);
  target->SetRotationY(angles.y);
}

engine::Vector3 UpdateLoom::GetInspectorRotationValueMethod(const engine::Transform& transform) {
  const engine::Vector3 angles = transform.localEulerAngles();
  return {InspectorAngle(angles.x), InspectorAngle(angles.y), InspectorAngle(angles.z)};
}

}  // namespace Vexel

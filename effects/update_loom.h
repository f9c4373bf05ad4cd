#pragma once

#include <cstdint>

#include "effects/g_object_ref.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace Vexel {

// Copies its own transform's scale and rotation onto the UI object that object shows, each
// frame: content animates the engine transform and the UI follows. Main thread only.
class UpdateLoom final : public engine::Behaviour {
 public:
  // The last one created; an alive-testing handle, so a destroyed one reads as none.
  static inline engine::Ref<UpdateLoom> Instance;

  GObjectRef gObject;
  // Authored; not used.
  std::int32_t rotationCount = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The transform's local Euler angles as the editor shows them: each in (-180, 180].
  static engine::Vector3 GetInspectorRotationValueMethod(const engine::Transform& transform);
};

}  // namespace Vexel

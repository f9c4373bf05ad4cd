#pragma once

#include <string>

#include "platform/engine/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Loomkit {
class GObject;
}

namespace Mox::Dravel {

// Transform helpers for scripts (which may pass an object or its transform). Each does nothing
// for a transform that is none, except initTransform. Main thread only.
class GoUtil {
 public:
  // World coordinates when isWorldPos, else local ones.
  static void SetPosition(engine::Transform* trans, engine::Vector3 position, bool isWorldPos);
  static void SetPosition(Loomkit::GObject* go, float x, float y, float z);
  static void SetX(engine::Transform* trans, float value, bool isWorldPos);
  static void SetY(engine::Transform* trans, float value, bool isWorldPos);
  static void SetZ(engine::Transform* trans, float value, bool isWorldPos);
  static void ResetPosition(engine::Transform* trans, bool isWorldPos);
  static void SetEulerAngles(engine::Transform* trans, engine::Vector3 angles, bool isWorldPos);
  static void ResetEulerAngles(engine::Transform* trans, bool isWorldPos);
  // Local scale.
  static void SetScale(engine::Transform* trans, engine::Vector3 scale);
  static void ResetScale(engine::Transform* trans);
  static void SetParent(engine::Transform* trans, engine::Transform* parent,
                        bool worldPositionStays);
  // The first transform named `name` among go and its active descendants, go first, then depth
  // first; none when there is none.
  static engine::Transform* GetTransform(engine::GameObject* go, const std::string& name);
  // Local position zero and identity local rotation; throws std::invalid_argument for none.
  static void initTransform(engine::GameObject* go);
  static void setActive(engine::Transform* trans, bool active);

  // The transform of an object, none for none.
  static engine::Transform* TransformOf(engine::GameObject* go);
};

}  // namespace Mox::Dravel

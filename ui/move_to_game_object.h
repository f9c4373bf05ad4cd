#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

// Carries one moving copy in a straight line from a start object's position to a destination
// object's position, both taken into the copy's parent space (world space without a parent) when
// it is made. Owns none of the transforms; a start or destination that is none or gone then
// leaves it inert, and it does nothing once the copy is gone. Main thread only.
class MoveToGameObject {
 public:
  MoveToGameObject(engine::Transform* owner, engine::Transform* startTransform,
                   engine::Transform* destTransform);

  engine::Ref<engine::Transform> startTransform;
  engine::Ref<engine::Transform> destTransform;
  engine::Vector3 startPos;
  engine::Vector3 destPos;
  engine::Vector3 deltaPos;
  engine::Ref<engine::Transform> owner;

  // deltaTime is the fraction of the way, 0 to 1.
  void moveToDest(float deltaTime);
  void setDest();

 private:
  bool placed_ = false;
};

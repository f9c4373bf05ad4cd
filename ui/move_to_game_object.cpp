/*
 * Converts both end points into the moving transform's parent space once, in the constructor, and
 * later places the transform from those stored values. Moving an end afterwards therefore does not
 * change the path.
 */
#include "ui/move_to_game_object.h"

namespace {

// A local position is relative to the parent, so the parent takes it to world space.
engine::Vector3 WorldPosition(const engine::Transform& transform) {
  const engine::Transform* parent = transform.parent();
  return parent != nullptr ? parent->TransformPoint(transform.localPosition())
                           : transform.localPosition();
}

engine::Vector3 InParentSpace(const engine::Transform& owner, engine::Vector3 world) {
  const engine::Transform* parent = owner.parent();
  return parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

}  // namespace

MoveToGameObject::MoveToGameObject(engine::Transform* owner, engine::Transform* startTransform,
                                   engine::Transform* destTransform)
    : startTransform(startTransform), destTransform(destTransform), owner(owner) {
  // The members are read through this because the parameters of the same names hide them.
  engine::Transform* moving = this->owner.get();
  engine::Transform* start = this->startTransform.get();
  engine::Transform* dest = this->destTransform.get();
  if (moving == nullptr || start == nullptr || dest == nullptr) return;
  startPos = InParentSpace(*moving, WorldPosition(*start));
  destPos = InParentSpace(*moving, WorldPosition(*dest));
  deltaPos = destPos - startPos;
  placed_ = true;
}

void MoveToGameObject::moveToDest(float deltaTime) {
  engine::Transform* moving = owner.get();
  if (!placed_ || moving == nullptr) return;
  // The fraction is not clamped: from 0 with a delta of 10, 0.5 gives 5 and 1.5 gives 15.
  moving->SetLocalPosition(startPos + deltaPos * deltaTime);
}

void MoveToGameObject::setDest() {
  engine::Transform* moving = owner.get();
  if (!placed_ || moving == nullptr) return;
  moving->SetLocalPosition(destPos);
}

/*
 * Passes a group's own changes on to its members as differences, so they keep their places
 * relative to one another.
 */
#include "ui/toolkit/g_group.h"

#include "ui/toolkit/g_component.h"

namespace Loomkit {

// A snapshot: a member's move runs handlers that may change the parent's children.
std::vector<std::shared_ptr<GObject>> GGroup::Members() const {
  std::vector<std::shared_ptr<GObject>> members;
  GComponent* owner = parent();
  // A group without a parent has no siblings, so its changes reach nobody.
  if (owner == nullptr) return members;
  for (const auto& child : owner->GetChildren()) {
    if (child->group() == this) members.push_back(child);
  }
  return members;
}

void GGroup::HandlePositionChanged(float dx, float dy) {
  for (const auto& member : Members()) member->SetXY(member->x() + dx, member->y() + dy);
}

void GGroup::PassRelationOffset() {
  for (const auto& member : Members()) member->relationOffset = relationOffset;
}

void GGroup::HandleRotationChanged(float dx, float dy, float dz) {
  for (const auto& member : Members()) {
    // Each axis is written only when it changed, so a turn about z alone leaves a member's x and y
    // rotations untouched.
    if (dx != 0) member->SetRotationX(member->rotationX() + dx, true);
    if (dy != 0) member->SetRotationY(member->rotationY() + dy, true);
    if (dz != 0) member->SetRotationZ(member->rotation() + dz, true);
  }
}

}  // namespace Loomkit

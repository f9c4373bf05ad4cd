/*
 * Moves and sizes an object when a target it relates to moves or grows. Add records the target in
 * the owner's items and the owner in the target's dependents, both weakly, so neither keeps the
 * other alive. A change comes in through OnTargetMoved or OnTargetResized, is turned into one step
 * per axis from the matching items, and ends in SetSize and MoveOwner.
 */
#include "ui/toolkit/relations.h"

#include <algorithm>

#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_group.h"
#include "ui/toolkit/g_object.h"

namespace Loomkit {

// The owner must already be held by a shared_ptr, as shared_from_this needs one. It is listed once
// among the target's watchers, however many relation types it adds.
void Relations::Add(const std::shared_ptr<GObject>& target, RelationType type) {
  if (!target || target.get() == owner_ || target->isDisposed()) return;
  items_.push_back({target, type});
  auto& watchers = target->relations().dependents_;
  const std::shared_ptr<GObject> self = owner_->shared_from_this();
  const bool known = std::any_of(watchers.begin(), watchers.end(),
                                 [&self](const auto& watcher) { return watcher.lock() == self; });
  if (!known) watchers.push_back(self);
}

// The owner stays among the target's dependents; with no item left for that target, a notice from
// it changes nothing.
void Relations::Remove(const std::shared_ptr<GObject>& target, RelationType type) {
  std::erase_if(items_, [&target, type](const Item& item) {
    return item.type == type && item.target.lock() == target;
  });
}

bool Relations::Contains(const std::shared_ptr<GObject>& target) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&target](const Item& item) { return item.target.lock() == target; });
}

void Relations::ClearAll() {
  items_.clear();
  dependents_.clear();
}

void Relations::OnTargetMoved(const GObject* target, float dx, float dy) {
  if (owner_->parent() == target) return;
  float moveX = 0, moveY = 0;
  for (const Item& item : items_) {
    if (item.target.lock().get() != target) continue;
    switch (item.type) {
      case RelationType::Left:
      case RelationType::Center:
      case RelationType::Right:
        // Amounts are assigned, not added up: Left and Right on one target still move the owner by
        // dx once.
        moveX = dx;
        break;
      case RelationType::Top:
      case RelationType::Middle:
      case RelationType::Bottom:
        moveY = dy;
        break;
      default:
        break;
    }
  }
  MoveOwner(moveX, moveY);
}

// Unlike a move, a parent's resize counts. A target growing from 50 to 90 gives dw 40, which moves
// a Center owner by 20 and a Right one by 40.
void Relations::OnTargetResized(const GObject* target, float dw, float dh) {
  float moveX = 0, moveY = 0, growX = 0, growY = 0;
  for (const Item& item : items_) {
    if (item.target.lock().get() != target) continue;
    switch (item.type) {
      case RelationType::Center:
        moveX = dw / 2;
        break;
      case RelationType::Right:
        moveX = dw;
        break;
      case RelationType::Middle:
        moveY = dh / 2;
        break;
      case RelationType::Bottom:
        moveY = dh;
        break;
      case RelationType::Width:
        growX = dw;
        break;
      case RelationType::Height:
        growY = dh;
        break;
      case RelationType::Size:
        growX = dw;
        growY = dh;
        break;
      default:
        break;
    }
  }
  if (growX != 0 || growY != 0) {
    owner_->SetSize(owner_->width() + growX, owner_->height() + growY);
  }
  MoveOwner(moveX, moveY);
}

void Relations::MoveOwner(float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  owner_->SetXY(owner_->x() + dx, owner_->y() + dy);
  // Effects that place the object add what its relations moved it by.
  owner_->relationOffset.x += dx;
  owner_->relationOffset.y += dy;
  // Comes after both sums, since the group passes its relationOffset on to its members.
  if (auto* group = dynamic_cast<GGroup*>(owner_)) group->PassRelationOffset();
}

}  // namespace Loomkit

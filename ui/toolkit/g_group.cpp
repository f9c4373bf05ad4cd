#include "ui/toolkit/g_group.h"

#include "ui/toolkit/g_component.h"

namespace Loomkit {

void GGroup::HandlePositionChanged(float dx, float dy) {
  GComponent* owner = parent();
  if (owner == nullptr) return;
  // A snapshot: a member's move runs handlers that may change the parent's children.
  for (const auto& child : owner->GetChildren()) {
    if (child->group() == this) child->SetXY(child->x() + dx, child->y() + dy);
  }
}

}  // namespace Loomkit

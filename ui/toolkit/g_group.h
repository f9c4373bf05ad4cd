#pragma once

#include "ui/toolkit/g_object.h"

namespace Loomkit {

// A set of siblings moved together: the group has no display object of its own; moving it moves
// every child of its parent that belongs to it by as much.
class GGroup : public GObject {
 protected:
  void HandlePositionChanged(float dx, float dy) override;
};

}  // namespace Loomkit

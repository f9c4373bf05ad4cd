#pragma once

#include <memory>
#include <vector>

#include "ui/toolkit/g_object.h"

namespace Loomkit {

// A set of siblings moved together: the group has no display object of its own; moving it moves
// every child of its parent that belongs to it by as much; turning it turns each of them by as
// much about its group pivot.
class GGroup : public GObject {
 public:
  // The members take the group's relationOffset: its relations moved them with it.
  void PassRelationOffset();

 protected:
  void HandlePositionChanged(float dx, float dy) override;
  void HandleRotationChanged(float dx, float dy, float dz) override;

 private:
  std::vector<std::shared_ptr<GObject>> Members() const;
};

}  // namespace Loomkit

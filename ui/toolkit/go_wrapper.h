#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "ui/toolkit/display_object.h"

namespace Loomkit {

// A display object that shows an engine object made outside the toolkit (a particle effect, a
// model): the wrapped object becomes a child of the wrapper's own engine object, and goes with
// it. Main thread only.
class GoWrapper : public DisplayObject {
 public:
  GoWrapper() : DisplayObject("GoWrapper") {}
  explicit GoWrapper(engine::GameObject* target) : GoWrapper() { SetWrapTarget(target, false); }

  // The previous target is let go of (not destroyed); the new one is placed at the origin.
  void SetWrapTarget(engine::GameObject* target, bool cloneMaterial);
  engine::GameObject* wrapTarget() const { return wrapTarget_.get(); }

  // The wrapped object goes through the asset facade's destroy, wherever it was moved to.
  void Dispose() override;

 private:
  engine::Ref<engine::GameObject> wrapTarget_;
};

}  // namespace Loomkit

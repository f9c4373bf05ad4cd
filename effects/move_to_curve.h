#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "ui/move_to_game_object.h"

namespace Vexel {

// Sits on a move-to track's target and holds the copies the track moves from their start
// objects to their destinations, by copy index. Main thread only.
class MoveToCurve : public engine::Behaviour {
 public:
  std::vector<MoveToGameObject> moveGoList;
  std::vector<engine::Ref<engine::Transform>> startTransformList;
  std::vector<engine::Ref<engine::Transform>> destTransformList;

  // A fresh mover list over these start and destination objects.
  void init(std::vector<engine::Ref<engine::Transform>> startTransforms,
            std::vector<engine::Ref<engine::Transform>> destTransforms);
  // A mover for `go` between the objects at `index`, when `go` is alive and both lists have
  // that index.
  void addMoveObject(engine::GameObject* go, int index);
  // Every mover to `dt` of its way (0 to 1).
  void moveToDest(double dt);
  // Every mover onto its destination.
  void setDests();
};

}  // namespace Vexel

/*
 * Pairs each added object with the start and destination transforms at one index, then drives the
 * pairs together. init comes first: it empties the movers and supplies the lists that
 * addMoveObject checks indices against.
 */
#include "effects/move_to_curve.h"

namespace Vexel {

void MoveToCurve::init(std::vector<engine::Ref<engine::Transform>> startTransforms,
                       std::vector<engine::Ref<engine::Transform>> destTransforms) {
  moveGoList.clear();
  startTransformList = std::move(startTransforms);
  destTransformList = std::move(destTransforms);
}

void MoveToCurve::addMoveObject(engine::GameObject* go, int index) {
  if (!engine::Alive(go) || index < 0) return;
  const auto at = static_cast<std::size_t>(index);
  // An index must fit both lists: with 3 starts and 2 destinations, index 2 adds no mover.
  if (at >= startTransformList.size() || at >= destTransformList.size()) return;
  moveGoList.emplace_back(go->transform(), startTransformList[at].get(),
                          destTransformList[at].get());
}

void MoveToCurve::moveToDest(double dt) {
  for (MoveToGameObject& mover : moveGoList) mover.moveToDest(static_cast<float>(dt));
}

void MoveToCurve::setDests() {
  for (MoveToGameObject& mover : moveGoList) mover.setDest();
}

}  // namespace Vexel

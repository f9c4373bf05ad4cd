/*
 * Checks the straight path between two objects that do not share the copy's parent, and the cases
 * where an end or the copy is absent. The fixture places the objects in different branches, and
 * the tests compare mostly world positions, so a missing space conversion would show.
 */
#include "ui/move_to_game_object.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace {

using engine::Vector3;

// Turning and scaling round the floats, so exact equality would be too strict.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The copy under a turned, scaled parent; the start in another branch of the scene.
class MoveToGameObjectTest : public ::testing::Test {
 protected:
  MoveToGameObjectTest() {
    engine::Transform* parent = engine::GameObject::Create("parent")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 0, 90});
    parent->SetLocalScale({2, 2, 2});
    copy = engine::GameObject::Create("copy")->transform();
    copy->SetParent(parent);
    engine::Transform* branch = engine::GameObject::Create("branch")->transform();
    branch->SetPosition({0, 5, 0});
    start = engine::GameObject::Create("start")->transform();
    // The branch at (0, 5, 0) and the local (1, 0, 0) put the start at world (1, 5, 0).
    start->SetParent(branch, false);
    start->SetLocalPosition({1, 0, 0});
    dest = engine::GameObject::Create("dest")->transform();
    dest->SetPosition({10, 4, 0});
  }

  engine::Engine engine;
  engine::Transform* copy = nullptr;
  engine::Transform* start = nullptr;
  engine::Transform* dest = nullptr;
};

TEST_F(MoveToGameObjectTest, MovesInTheParentsSpaceFromStartToDestination) {
  MoveToGameObject mover(copy, start, dest);
  for (const float t : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(t);
    mover.moveToDest(t);
    // Moving evenly in the parent's space is also even in world space, so half way is (5.5, 4.5,
    // 0).
    const Vector3 world{1 + (10 - 1) * t, 5 + (4 - 5) * t, 0};
    ExpectNear(copy->position(), world);
  }
  ExpectNear(mover.startPos, copy->parent()->InverseTransformPoint({1, 5, 0}));
  // Moved off the destination first, so that setDest has to bring it back.
  copy->SetLocalPosition({});
  mover.setDest();
  ExpectNear(copy->position(), {10, 4, 0});
}

TEST_F(MoveToGameObjectTest, WithoutAParentItMovesInWorldSpace) {
  copy->SetParent(nullptr);
  MoveToGameObject mover(copy, start, dest);
  mover.moveToDest(0.5f);
  ExpectNear(copy->localPosition(), {5.5f, 4.5f, 0});
}

TEST_F(MoveToGameObjectTest, AMissingEndLeavesItInertAndAGoneCopyIsLeftAlone) {
  MoveToGameObject noStart(copy, nullptr, dest);
  // A position on neither end, so any write by the inert mover would show.
  copy->SetLocalPosition({1, 1, 1});
  noStart.moveToDest(1);
  noStart.setDest();
  EXPECT_EQ(copy->localPosition(), (Vector3{1, 1, 1}));

  MoveToGameObject mover(copy, start, dest);
  // From here copy points to a destroyed object; only the mover's own reference may be asked.
  engine.DestroyImmediate(copy->gameObject());
  mover.moveToDest(1);
  mover.setDest();
  EXPECT_EQ(mover.owner.get(), nullptr);
}

}  // namespace

/*
 * Steps frames with the component on an image's object, on an object without UI, and on two
 * objects in turn, to check the copied values and the shared Instance handle.
 */
#include "effects/update_loom.h"

#include <gtest/gtest.h>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

class UpdateLoomTest : public ValueChangeTest {
 protected:
  // Instance is static and outlives the test, so it is reset for the next one.
  ~UpdateLoomTest() override { UpdateLoom::Instance = nullptr; }
};

TEST_F(UpdateLoomTest, TransformScaleAndAnglesReachTheUIObjectWithTheZAngleNegated) {
  auto* loom = AddCurve<UpdateLoom>(*image);
  engine::Transform* transform = ObjectOf(*image)->transform();
  transform->SetLocalEulerAngles({10, 20, 30});
  transform->SetLocalScale({2, 3, 1});
  StepFrames(1);
  EXPECT_EQ(loom->gObject.get(), image.get());
  EXPECT_NEAR(image->rotation(), -30, 1e-3) << "+30 degrees about z shows as -30";
  EXPECT_NEAR(image->rotationX(), 10, 1e-3);
  EXPECT_NEAR(image->rotationY(), 20, 1e-3);
  EXPECT_EQ(image->scale(), (engine::Vector2{2, 3}));

  // An angle stored as 315 becomes 315 - 360 = -45, and negating it gives 45.
  transform->SetLocalEulerAngles({0, 0, -45});
  StepFrames(1);
  EXPECT_NEAR(image->rotation(), 45, 1e-3) << "the editor's angle, not 315";
}

// Without a linked UI object Update returns early, so the turn of 30 must not show up on the
// image.
TEST_F(UpdateLoomTest, AnObjectWithoutAUIObjectIsLeftAlone) {
  engine::GameObject* plain = engine::GameObject::Create("plain");
  auto* loom = plain->AddComponent<UpdateLoom>();
  plain->transform()->SetLocalEulerAngles({0, 0, 30});
  StepFrames(2);
  EXPECT_FALSE(loom->gObject);
  EXPECT_EQ(image->rotation(), 0);
}

TEST_F(UpdateLoomTest, InstanceIsTheLastCreatedAndReadsAsNoneOnceDestroyed) {
  auto* first = AddCurve<UpdateLoom>(*image);
  EXPECT_EQ(UpdateLoom::Instance.get(), first);
  auto* second = AddCurve<UpdateLoom>(*text);
  EXPECT_EQ(UpdateLoom::Instance.get(), second);
  // The first one is still alive, but Instance does not fall back to it.
  engine::Destroy(second);
  StepFrames(1);
  EXPECT_EQ(UpdateLoom::Instance.get(), nullptr);
}

}  // namespace
}  // namespace Vexel::testing

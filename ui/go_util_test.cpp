/*
 * Runs the transform helpers on a real hierarchy whose parent is shifted, turned and scaled, so
 * that world and local results differ and a mixed-up flag shows. One test walks through positions,
 * angles and scales in sequence, with steps that build on what earlier ones left. The other builds
 * a deeper tree for re-parenting, name search and active state, then passes null and destroyed
 * objects.
 */
#include "ui/go_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "ui/toolkit/g_component.h"

namespace Mox::Dravel {
namespace {

// Rotation brings rounding, so components are compared within 0.0001; `what` names the failing
// step.
void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class GoUtilTest : public ::testing::Test {
 protected:
  // Objects can be created here because the engine member is constructed before this body runs.
  GoUtilTest() {
    parent = engine::GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 2});
    child = engine::GameObject::Create("child");
    // False keeps the child's local values, so it takes on the parent's shift, turn and scale.
    child->transform()->SetParent(parent->transform(), false);
  }

  engine::Engine engine;
  engine::GameObject* parent;
  engine::GameObject* child;
};

TEST_F(GoUtilTest, WorldAndLocalCoordinatesUnderARotatedScaledParent) {
  engine::Transform* trans = child->transform();
  GoUtil::SetPosition(trans, {1, 0, 0}, false);
  ExpectNear(trans->position(), parent->transform()->TransformPoint({1, 0, 0}), "local");
  GoUtil::SetPosition(trans, {10, 2, 0}, true);
  ExpectNear(trans->position(), {10, 2, 0}, "world");
  ExpectNear(trans->localPosition(), parent->transform()->InverseTransformPoint({10, 2, 0}),
             "world, as local");
  GoUtil::SetX(trans, 12, true);
  ExpectNear(trans->position(), {12, 2, 0}, "world x, y and z kept");
  GoUtil::SetZ(trans, 5, false);
  EXPECT_FLOAT_EQ(trans->localPosition().z, 5);
  // Local z 5 under scale 2 is world z 10, so taking 10 off leaves the x and y set before.
  ExpectNear(trans->position() - engine::Vector3{0, 0, 10}, {12, 2, 0}, "local z, world x, y kept");
  GoUtil::SetY(trans, -1, false);
  EXPECT_FLOAT_EQ(trans->localPosition().y, -1);
  GoUtil::ResetPosition(trans, true);
  ExpectNear(trans->position(), {}, "world origin");
  GoUtil::ResetPosition(trans, false);
  ExpectNear(trans->position(), {10, 0, 0}, "the parent's origin");

  GoUtil::SetEulerAngles(trans, {0, 0, 30}, false);
  ExpectNear(trans->localEulerAngles(), {0, 0, 30}, "local angles");
  // 30 local plus the parent's 90, both about z.
  ExpectNear(trans->eulerAngles(), {0, 0, 120}, "world angles follow the parent");
  GoUtil::SetEulerAngles(trans, {0, 0, 45}, true);
  ExpectNear(trans->eulerAngles(), {0, 0, 45}, "world angles");
  GoUtil::ResetEulerAngles(trans, true);
  ExpectNear(trans->eulerAngles(), {}, "world angles reset");
  GoUtil::SetScale(trans, {3, 4, 5});
  EXPECT_EQ(trans->localScale(), (engine::Vector3{3, 4, 5}));
  // (3, 4, 5) times the parent's 2.
  ExpectNear(trans->lossyScale(), {6, 8, 10}, "local scale under the parent's");
  GoUtil::ResetScale(trans);
  EXPECT_EQ(trans->localScale(), engine::Vector3::one());

  // Gives initTransform something to clear; the scale is already one.
  child->transform()->SetLocalPosition({1, 1, 1});
  child->transform()->SetLocalEulerAngles({10, 20, 30});
  GoUtil::initTransform(child);
  EXPECT_EQ(trans->localPosition(), engine::Vector3{});
  EXPECT_EQ(trans->localRotation(), engine::Quaternion::identity());
}

TEST_F(GoUtilTest, ParentsSearchesActiveStateAndNone) {
  engine::GameObject* other = engine::GameObject::Create("other");
  GoUtil::SetParent(other->transform(), child->transform(), false);
  EXPECT_EQ(other->transform()->parent(), child->transform());
  GoUtil::SetParent(other->transform(), nullptr, true);
  EXPECT_EQ(other->transform()->parent(), child->transform()) << "both must be present";

  engine::GameObject* hidden = engine::GameObject::Create("hidden");
  hidden->transform()->SetParent(parent->transform());
  engine::GameObject* hiddenTarget = engine::GameObject::Create("target");
  hiddenTarget->transform()->SetParent(hidden->transform());
  engine::GameObject* target = engine::GameObject::Create("target");
  // Puts the active target three levels under parent: child, other, target.
  target->transform()->SetParent(other->transform());
  GoUtil::setActive(hidden->transform(), false);
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(GoUtil::GetTransform(parent, "target"), target->transform())
      << "depth first, inactive ones skipped";
  EXPECT_EQ(GoUtil::GetTransform(parent, "parent"), parent->transform());
  EXPECT_EQ(GoUtil::GetTransform(parent, "nothing"), nullptr);

  // The overload for UI objects has a plain null test and no space flag.
  auto ui = std::make_shared<Loomkit::GComponent>();
  GoUtil::SetPosition(ui.get(), 4, 5, 6);
  EXPECT_EQ(ui->position(), (engine::Vector3{4, 5, 6}));

  // The variable keeps its old non-null value, so the calls below hand the helpers a destroyed
  // object rather than null. TransformOf turns it into null before SetPosition sees it.
  engine::DestroyImmediate(target);
  GoUtil::SetPosition(GoUtil::TransformOf(target), {1, 1, 1}, true);
  GoUtil::SetScale(nullptr, {1, 1, 1});
  EXPECT_EQ(GoUtil::GetTransform(nullptr, "x"), nullptr);
  EXPECT_THROW(GoUtil::initTransform(nullptr), std::invalid_argument);
  EXPECT_THROW(GoUtil::initTransform(target), std::invalid_argument);
}

}  // namespace
}  // namespace Mox::Dravel

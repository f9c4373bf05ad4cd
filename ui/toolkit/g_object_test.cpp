/*
 * Checks how an object switches between its own pivot and the pivot a group gives it, without a
 * visible jump. The tests build scaled graphs, enter or leave group mode through ChangeProperty or
 * the setters with a flag, and compare the engine-side position before and after. A last test
 * turns a group and follows the change into its member.
 */
#include "ui/toolkit/g_object.h"

#include <gtest/gtest.h>

#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_group.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class GroupTransformTest : public UIContentTest {
 protected:
  // A 40 x 20 graph at (100, 50) scaled (2, 3) about its own pivot.
  static std::shared_ptr<GGraph> Scaled(engine::Vector2 pivot) {
    auto graph = std::make_shared<GGraph>();
    graph->SetXY(100, 50);
    graph->SetSize(40, 20);
    graph->SetPivot(pivot.x, pivot.y);
    graph->SetScale(2, 3);
    return graph;
  }

  // Where the engine object's content origin is on screen.
  static engine::Vector3 Shown(const GObject& object) {
    // The engine's y axis points up while the toolkit's points down, so a toolkit y of 40 reads as
    // -40 here.
    return object.displayObject()->gameObject()->transform()->localPosition();
  }
};

TEST_F(GroupTransformTest, NewObjectsStartOutsideGroupModeAtFullOriginAlpha) {
  const GGraph graph;
  EXPECT_EQ(graph.originAlpha, 1);
  EXPECT_FALSE(graph.isFromGroup);
  EXPECT_EQ(graph.relationOffset, (engine::Vector2{0, 0}));
  EXPECT_FALSE(graph.isAniPlaying);
}

TEST_F(GroupTransformTest, PivotSwitchKeepsTheScreenPositionBothWays) {
  struct Case {
    engine::Vector2 own, group;
    engine::Vector2 groupModeXY;
  };
  // Shift = (new pivot - old pivot) x size x (scale - 1): (dx x 40 x 1, dy x 20 x 2).
  const Case cases[] = {
      {{0, 0}, {0.5f, 0.5f}, {120, 70}},
      {{0.5f, 0.5f}, {0, 0}, {80, 30}},
      {{0, 1}, {1, 0}, {140, 10}},
      {{0.25f, 0.25f}, {0.25f, 0.25f}, {100, 50}},
  };
  // First case: the pivot moves by half of 40 x 20 at scale (2, 3), giving (0.5 x 40 x 1, 0.5 x 20
  // x 2) = (20, 20), so x and y go from (100, 50) to (120, 70) while the content stays where it
  // was.
  for (const Case& c : cases) {
    auto graph = Scaled(c.own);
    graph->groupPivot = c.group;
    const engine::Vector3 before = Shown(*graph);
    graph->ChangeProperty(true);
    EXPECT_TRUE(graph->isFromGroup);
    EXPECT_EQ(graph->pivot(), c.group);
    EXPECT_EQ((engine::Vector2{graph->x(), graph->y()}), c.groupModeXY) << c.group.x;
    EXPECT_EQ(Shown(*graph), before) << c.group.x;
    EXPECT_EQ(graph->normalPosition, (engine::Vector3{100, 50, 0}));
    EXPECT_EQ(graph->groupPosition, (engine::Vector3{c.groupModeXY.x, c.groupModeXY.y, 0}));
    // A second switch into the mode it is in changes nothing.
    graph->ChangeProperty(true);
    EXPECT_EQ((engine::Vector2{graph->x(), graph->y()}), c.groupModeXY);
    graph->ChangeProperty(false);
    EXPECT_FALSE(graph->isFromGroup);
    EXPECT_EQ(graph->pivot(), c.own);
    EXPECT_EQ((engine::Vector2{graph->x(), graph->y()}), (engine::Vector2{100, 50}));
    EXPECT_EQ(Shown(*graph), before);
  }
}

TEST_F(GroupTransformTest, GroupSettersSwitchFirstAndPlainSettersSwitchBack) {
  auto graph = Scaled({0, 0});
  graph->groupPivot = {0.5f, 0.5f};
  // Scaled up by the group about the centre: the centre (100 + 40, 50 + 30) stays put.
  graph->SetScale(3, 4, true);
  EXPECT_TRUE(graph->isFromGroup);
  // Entering group mode moves the object to (120, 70), with the pivot at its centre (140, 80). At
  // scale (3, 4) the half size is (60, 40), so the top left corner lands at (80, 40).
  EXPECT_EQ(Shown(*graph), (engine::Vector3{140 - 60, -(80 - 40), 0}));
  // The object's own scale goes back to its own pivot, the screen position kept at the switch.
  const engine::Vector3 before = Shown(*graph);
  // Scale x is already 3, so nothing but the switch of pivot happens and the screen position can
  // be compared as it is.
  graph->SetScaleX(3);
  EXPECT_FALSE(graph->isFromGroup);
  EXPECT_EQ(graph->pivot(), (engine::Vector2{0, 0}));
  EXPECT_EQ(Shown(*graph), before);

  using Setter = void (*)(GObject&, bool);
  const Setter setters[] = {
      [](GObject& o, bool fromGroup) {
        o.SetSkew({5, 6}, fromGroup);
      },
      [](GObject& o, bool fromGroup) { o.SetRotationX(10, fromGroup); },
      [](GObject& o, bool fromGroup) { o.SetRotationY(20, fromGroup); },
      [](GObject& o, bool fromGroup) { o.SetRotationZ(30, fromGroup); },
  };
  // Both calls pass the same value, so the second has nothing to change except the mode: a setter
  // that returned early on an equal value would leave the object in group mode.
  for (const Setter set : setters) {
    set(*graph, true);
    EXPECT_TRUE(graph->isFromGroup);
    set(*graph, false);
    EXPECT_FALSE(graph->isFromGroup);
  }
  graph->SetRotationZ(45, true);
  graph->SetRotation(60);
  EXPECT_FALSE(graph->isFromGroup) << "the plain rotation setter";
  EXPECT_EQ(graph->skew(), (engine::Vector2{5, 6}));
  EXPECT_EQ(graph->rotationX(), 10);
  EXPECT_EQ(graph->rotationY(), 20);
  EXPECT_EQ(graph->rotation(), 60);
}

TEST_F(GroupTransformTest, OwnPivotIsKeptWhileTheGroupsIsInUse) {
  auto graph = Scaled({0.2f, 0.4f});
  EXPECT_EQ(graph->normalPivot, (engine::Vector2{0.2f, 0.4f}));
  graph->groupPivot = {1, 1};
  graph->ChangeProperty(true);
  // In group mode this changes the pivot in use and leaves normalPivot alone, which is what the
  // switch back restores.
  graph->SetPivot(0.5f, 0.5f);
  EXPECT_EQ(graph->normalPivot, (engine::Vector2{0.2f, 0.4f}));
  graph->ChangeProperty(false);
  EXPECT_EQ(graph->pivot(), (engine::Vector2{0.2f, 0.4f}));
}

TEST_F(GroupTransformTest, TurningAGroupTurnsEachMemberAboutItsGroupPivot) {
  auto parent = std::make_shared<GComponent>();
  auto group = std::make_shared<GGroup>();
  auto member = Scaled({0, 0});
  auto other = Scaled({0, 0});
  parent->AddChild(group);
  parent->AddChild(member);
  parent->AddChild(other);
  member->SetGroup(group);
  member->SetRotation(10);
  member->groupPivot = {0.5f, 0.5f};
  // The member gets the group's change, not its angle: 10 + 30 = 40, and later 20 - 30 = -10
  // brings it to 30.
  group->SetRotationZ(30, false);
  group->SetRotationX(5, false);
  group->SetRotationY(-5, false);
  EXPECT_EQ(group->rotation(), 30);
  EXPECT_EQ(member->rotation(), 40) << "turned by the change, from where it was";
  EXPECT_EQ(member->rotationX(), 5);
  EXPECT_EQ(member->rotationY(), -5);
  EXPECT_TRUE(member->isFromGroup);
  EXPECT_EQ(member->pivot(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(other->rotation(), 0) << "not a member";
  EXPECT_FALSE(other->isFromGroup);
  group->SetRotationZ(20, false);
  EXPECT_EQ(member->rotation(), 30);
}

}  // namespace
}  // namespace Loomkit

/*
 * Places a small tree on the root, moves the simulated pointer and checks what the stage finds
 * under it. Stage::isTouchOnUI hit-tests on the spot, so those tests step no frames, whereas the
 * click test steps one frame for the press and one for the release. Points are in stage space, y
 * down, and are flipped before they go to the input, which counts y from the bottom.
 */
#include "ui/toolkit/stage.h"

#include <gtest/gtest.h>

#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_panel.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class StageTest : public UIContentTest {
 protected:
  // On the root: a 200 x 100 component at (100, 50) with a 40 x 40 graph at (10, 10) in it.
  StageTest() {
    box = std::make_shared<GComponent>();
    box->SetName("box");
    box->SetXY(100, 50);
    box->SetSize(200, 100);
    graph = std::make_shared<GGraph>();
    graph->DrawRect(40, 40, 0, {}, {1, 0, 0, 1});
    graph->SetXY(10, 10);
    box->AddChild(graph);
    image = std::make_shared<GImage>();
    // Relative to the box at (100, 50), so on the stage the image covers x 270..290 and y
    // 120..140.
    image->SetXY(170, 70);
    image->SetSize(20, 20);
    box->AddChild(image);
    GRoot::inst().AddChild(box);
  }

  // The mouse at a stage point (y down from the top).
  static void MouseAt(float x, float y) {
    engine::Input::SetMouse({x, static_cast<float>(engine::Screen::height()) - y, 0});
    engine::Input::BeginFrame();
  }

  std::shared_ptr<GComponent> box;
  std::shared_ptr<GGraph> graph;
  std::shared_ptr<GImage> image;
};

TEST_F(StageTest, TouchOnUIHitTestsThePointerWhenRead) {
  MouseAt(120, 70);
  EXPECT_TRUE(Stage::isTouchOnUI()) << "over the graph";
  MouseAt(250, 120);
  EXPECT_TRUE(Stage::isTouchOnUI()) << "over the component's empty space";
  // The point (250, 120) lies in the box but outside both children, so the box's own opacity
  // decides the result.
  box->SetOpaque(false);
  EXPECT_FALSE(Stage::isTouchOnUI()) << "a component that lets touches through";
  MouseAt(120, 70);
  graph->SetVisible(false);
  EXPECT_FALSE(Stage::isTouchOnUI()) << "invisible";
  graph->SetVisible(true);
  graph->SetTouchable(false);
  EXPECT_FALSE(Stage::isTouchOnUI()) << "untouchable";
  graph->SetTouchable(true);
  EXPECT_TRUE(Stage::isTouchOnUI());
  MouseAt(275, 125);
  EXPECT_TRUE(Stage::isTouchOnUI()) << "over an image";
  image->SetVisible(false);
  EXPECT_FALSE(Stage::isTouchOnUI());
  MouseAt(5, 5);
  EXPECT_FALSE(Stage::isTouchOnUI()) << "after moving off";
}

TEST_F(StageTest, FirstTouchWinsOverTheMouse) {
  MouseAt(5, 5);
  // This is stage y 70, over the graph, while the mouse stays off the UI at (5, 5); a hit can come
  // from the touch alone.
  const float screenY = static_cast<float>(engine::Screen::height()) - 70;
  engine::Input::SetTouches({{0, {120, screenY}, {}, engine::TouchPhase::Stationary, 1}});
  engine::Input::BeginFrame();
  EXPECT_TRUE(Stage::isTouchOnUI());
  engine::Input::SetTouches({});
  engine::Input::BeginFrame();
  EXPECT_FALSE(Stage::isTouchOnUI());
}

TEST_F(StageTest, ScaledRootAndRotatedObjectsAreHitWhereTheyAreShown) {
  UIContentScaler::scaleFactor = 2;
  GRoot::inst().ApplyContentScaleFactor();
  MouseAt(240, 140);  // (120, 70) in UI units
  EXPECT_TRUE(Stage::isTouchOnUI());
  // At scale 2 this is (60, 35) in UI units, left of the box's edge at 100.
  MouseAt(120, 70);
  EXPECT_FALSE(Stage::isTouchOnUI());
  UIContentScaler::scaleFactor = 1;
  GRoot::inst().ApplyContentScaleFactor();
  box->SetOpaque(false);
  // Turned a quarter clockwise about its top left, the graph covers x 70..110, y 60..100.
  graph->SetRotation(90);
  // The point (90, 80) is inside the turned graph; (130, 80) below is where the graph would be
  // without the rotation, and the box no longer catches it.
  MouseAt(100 + 10 - 20, 50 + 10 + 20);
  EXPECT_TRUE(Stage::isTouchOnUI());
  MouseAt(100 + 10 + 20, 50 + 10 + 20);
  EXPECT_FALSE(Stage::isTouchOnUI());
}

TEST_F(StageTest, PanelsAreHitAboveTheRoot) {
  MouseAt(20, 20);
  EXPECT_FALSE(Stage::isTouchOnUI());
  auto* panel = engine::GameObject::Create("Panel")->AddComponent<UIPanel>();
  auto shown = std::make_shared<GComponent>();
  shown->SetSize(50, 50);
  panel->SetUI(shown);
  EXPECT_TRUE(Stage::isTouchOnUI());
  // Destroying the panel's object also disposes the component it showed, although the test still
  // holds a reference to it.
  engine::DestroyImmediate(panel->gameObject());
  EXPECT_FALSE(Stage::isTouchOnUI());
  EXPECT_TRUE(shown->isDisposed());
}

TEST_F(StageTest, ClicksReachTheObjectAndItsParents) {
  std::vector<std::string> clicked;
  graph->onClick.Add([&](EventContext*) { clicked.push_back("graph"); });
  box->onClick.Add([&](EventContext*) {
    clicked.push_back("box");
    // A handler may dispose what it was called for.
    box->Dispose();
  });
  GRoot::inst().onClick.Add([&](EventContext*) { clicked.push_back("root"); });
  const engine::Vector3 at{120, static_cast<float>(engine::Screen::height()) - 70, 0};
  engine::Input::SetMouse(at, {0});
  engine.Step(0.1);
  engine::Input::SetMouse(at, {});
  engine.Step(0.1);
  // The root still hears the click after the box disposed itself in its own handler.
  EXPECT_EQ(clicked, (std::vector<std::string>{"graph", "box", "root"}));
}

}  // namespace
}  // namespace Loomkit

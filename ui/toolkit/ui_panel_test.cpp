/*
 * Covers the content scaler and the panels that depend on it: factor and root size, sorting order,
 * fitting to the screen, the ways a panel takes, replaces and drops its component, and hit testing
 * between panels. Panels are created on bare engine objects, and a step runs what is deferred,
 * such as Start, a postponed sort or a change of screen size. The later fixture adds a packed
 * Login package for the tests that create components by name.
 */
#include "ui/toolkit/ui_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/engine/log.h"
#include "platform/engine/screen.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;
using ScaleMode = UIContentScaler::ScaleMode;
using MatchMode = UIContentScaler::ScreenMatchMode;

class UIPanelTest : public UIContentTest {
 protected:
  UIPanel* Panel(const std::string& name) {
    return engine::GameObject::Create(name)->AddComponent<UIPanel>();
  }
  // Reads the names in the stage's own panel order, where a higher sorting order comes later.
  static std::vector<std::string> PanelOrder() {
    std::vector<std::string> names;
    for (const UIPanel* panel : Stage::inst().panels())
      names.push_back(panel->gameObject()->name());
    return names;
  }
};

// Checks the factor for each row together with the root size it leads to. The root is the screen
// divided by the factor, with fractions rounded up.
TEST_F(UIPanelTest, ScalerFactorAndRootSizeForEachModeAndMatchRule) {
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    ScaleMode mode;
    MatchMode match;
    int designX, designY;
    float factor;
    float rootWidth, rootHeight;
  };
  // Constant: 1280 / 1.5 = 853.3, so 854. Smaller of the two: 1280 / 1136 is about 1.127 and 720 /
  // 640 is 1.125, so 1.125 wins and the width is 1137.8, so 1138. A turned design swaps its sides
  // first: 640 x 1280 becomes 1280 x 640, and matching the height gives 720 / 640 = 1.125; 1280 x
  // 360 becomes 360 x 1280, and matching the width gives 720 / 360 = 2. Capped: 1280 / 64 would be
  // 20, but the factor stops at 10.
  const Case cases[] = {
      {"constant", 1280, 720, ScaleMode::ConstantPixelSize, MatchMode::MatchWidthOrHeight, 0, 0,
       1.5f, 854, 480},
      {"smaller of the two", 1280, 720, ScaleMode::ScaleWithScreenSize,
       MatchMode::MatchWidthOrHeight, 1136, 640, 1.125f, 1138, 640},
      {"width", 1280, 720, ScaleMode::ScaleWithScreenSize, MatchMode::MatchWidth, 640, 640, 2, 640,
       360},
      {"height", 1280, 720, ScaleMode::ScaleWithScreenSize, MatchMode::MatchHeight, 2560, 360, 2,
       640, 360},
      {"a portrait design on a landscape screen turns", 1280, 720, ScaleMode::ScaleWithScreenSize,
       MatchMode::MatchHeight, 640, 1280, 1.125f, 1138, 640},
      {"a landscape design on a portrait screen turns", 720, 1280, ScaleMode::ScaleWithScreenSize,
       MatchMode::MatchWidth, 1280, 360, 2, 360, 640},
      {"capped", 1280, 720, ScaleMode::ScaleWithScreenSize, MatchMode::MatchWidth, 64, 36, 10, 128,
       72},
  };
  auto* scaler = engine::GameObject::Create("Scaler")->AddComponent<UIContentScaler>();
  scaler->constantScaleFactor = 1.5f;
  for (const Case& c : cases) {
    engine::Screen::SetResolution(c.screenWidth, c.screenHeight);
    // The step runs with the new resolution before the scaler's settings change, so ApplyChange
    // works from the screen size of this row.
    Step();
    scaler->scaleMode = c.mode;
    scaler->screenMatchMode = c.match;
    scaler->designResolutionX = c.designX;
    scaler->designResolutionY = c.designY;
    scaler->ApplyChange();
    EXPECT_FLOAT_EQ(UIContentScaler::scaleFactor, c.factor) << c.what;
    EXPECT_EQ(GRoot::inst().width(), c.rootWidth) << c.what;
    EXPECT_EQ(GRoot::inst().height(), c.rootHeight) << c.what;
    // The root carries the factor as its scale, so its smaller size still covers the screen.
    EXPECT_EQ(GRoot::inst().scaleX(), c.factor) << c.what;
  }
}

TEST_F(UIPanelTest, SortingOrdersReSortStably) {
  UIPanel* a = Panel("a");
  UIPanel* b = Panel("b");
  UIPanel* c = Panel("c");
  // The other two still have order 0, so a moves behind them and they keep their places.
  a->SetSortingOrder(5, true);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "c", "a"}));
  // Without apply the new order is stored but the list is only marked, so it changes at the step
  // below.
  c->SetSortingOrder(7, false);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "c", "a"})) << "until the next step";
  Step();
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "a", "c"}));
  // b now ties with a at 5. It stood before a and stays there, which a sort that is not stable
  // could break.
  b->SetSortingOrder(5, true);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "a", "c"})) << "equal orders keep theirs";
  EXPECT_EQ(a->container()->sortingOrder, 5);
}

// Both panels get a 100 x 100 component, but only the one with FitSize takes the root's size.
TEST_F(UIPanelTest, FitSizeFollowsTheRootOnResize) {
  UIPanel* fitted = Panel("fitted");
  fitted->fitScreen = FitScreen::FitSize;
  UIPanel* plain = Panel("plain");
  for (UIPanel* panel : {fitted, plain}) {
    auto component = std::make_shared<GComponent>();
    component->SetSize(100, 100);
    panel->SetUI(component);
  }
  // Fitted by SetUI itself, before any step has run.
  EXPECT_EQ(fitted->ui()->size(), (engine::Vector2{1280, 720}));
  // Set directly, without a scaler: 1000 x 600 divided by 2 gives the root and the fitted
  // component 500 x 300.
  UIContentScaler::scaleFactor = 2;
  engine::Screen::SetResolution(1000, 600);
  Step();
  EXPECT_EQ(fitted->ui()->size(), (engine::Vector2{500, 300}));
  EXPECT_EQ(fitted->container()->scaleX(), 2);
  EXPECT_EQ(plain->ui()->size(), (engine::Vector2{100, 100}));
}

TEST_F(UIPanelTest, PanelMakesItsComponentAndDestroyingItDisposesIt) {
  WriteUIPackage("Login", R"({"components": [{"name": "Main", "width": 30, "height": 20,
      "children": [{"kind": "text", "name": "caption", "text": "hi"}]}]})");
  PackAndStart();
  ASSERT_NE(AddPackage("Login"), nullptr);
  engine::GameObject* object = engine::GameObject::Create("Login");
  auto* panel = object->AddComponent<UIPanel>();
  panel->packageName = "Login";
  panel->componentName = "Main";
  // The first step runs Start, which finds both names filled in and makes the component.
  Step();
  ASSERT_NE(panel->ui(), nullptr);
  EXPECT_EQ(ChildNames(object), std::vector<std::string>{"Main"});
  // This share keeps the component object alive after the panel is gone, so that isDisposed can
  // still be asked.
  const std::shared_ptr<GComponent> shown = panel->sharedUi();
  // A Ref turns false once its engine object is destroyed, which shows that the children went too.
  engine::Ref<engine::GameObject> caption =
      shown->GetChild("caption")->displayObject()->gameObject();

  engine::DestroyImmediate(object);

  EXPECT_TRUE(shown->isDisposed());
  EXPECT_FALSE(caption);
  EXPECT_TRUE(Stage::inst().panels().empty());
}

class UIPanelOperationsTest : public UIPanelTest {
 protected:
  // An ASSERT cannot be used in a constructor, so the tests of this fixture check package
  // themselves before they use it.
  UIPanelOperationsTest() {
    WriteUIPackage("Login", R"({"images": ["star.png"], "components": [
        {"name": "Main", "width": 30, "height": 20,
         "children": [{"kind": "image", "name": "bg", "image": "star"}]}]})",
                   {{"star.png", {8, 8}}});
    PackAndStart();
    package = AddPackage("Login");
  }

  UIPackage* package = nullptr;
};

// Takes one panel through the outcomes of createComponent in turn, so the later checks build on
// the state left by the earlier calls.
TEST_F(UIPanelOperationsTest, CreateComponentMadeMissingOrNotAComponent) {
  ASSERT_NE(package, nullptr);
  UIPanel* panel = Panel("panel");
  panel->position = {5, 6, 0};
  // One axis is zero, so neither is applied, and the component keeps 1, 1.
  panel->scale = {2, 0};
  panel->rotation = {0, 0, 30};
  std::vector<std::string> seen;
  const auto made = panel->createComponent("Login", "Main", [&](GComponent* component) {
    // A display object without a parent has not been added to the container yet, which is when the
    // callback is expected to run.
    seen.push_back(component->displayObject()->parent() == nullptr ? "not shown yet" : "shown");
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, panel->sharedUi());
  EXPECT_EQ(seen, std::vector<std::string>{"not shown yet"});
  EXPECT_EQ(panel->container()->GetChildAt(0), made->displayObject());
  EXPECT_EQ(made->position(), (engine::Vector3{5, 6, 0}));
  EXPECT_EQ(made->scale(), (engine::Vector2{1, 1})) << "a zero scale axis keeps the scale";
  EXPECT_EQ(made->rotation(), 30);
  EXPECT_TRUE(panel->created());

  log.Clear();
  // The held component is disposed before the new one is looked up, so the failure leaves the
  // panel empty.
  EXPECT_EQ(panel->createComponent("Login", "Nothing", nullptr), nullptr);
  EXPECT_TRUE(made->isDisposed()) << "the held component goes first";
  EXPECT_EQ(panel->ui(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Create Login/Nothing failed!"));
  EXPECT_EQ(panel->createComponent("", "Main", nullptr), nullptr);
  // "Nothing" was recorded by the failed call above; the call with the empty package name returned
  // before it could write "Main".
  EXPECT_EQ(panel->componentName, "Nothing") << "an empty name changes nothing";

  // Counts the live game objects, so one left behind by the refused image would show as a
  // difference.
  const auto sceneObjects = [this] {
    const std::vector<engine::Object*> all = engine.AllObjects();
    return std::count_if(all.begin(), all.end(), [](engine::Object* o) {
      return dynamic_cast<engine::GameObject*>(o) != nullptr;
    });
  };
  const auto objectsBefore = sceneObjects();
  // star is an image: the object can be made, but it is not a component.
  EXPECT_THROW(panel->createComponent("Login", "star", nullptr), std::invalid_argument);
  EXPECT_EQ(sceneObjects(), objectsBefore) << "the image made is disposed";
  EXPECT_EQ(panel->ui(), nullptr);
}

// updateComponent only holds and places a component; addDisplayObj is the separate step that shows
// it.
TEST_F(UIPanelOperationsTest, UpdateComponentKeepsTheHeldComponentAndReplacesAnother) {
  ASSERT_NE(package, nullptr);
  UIPanel* panel = Panel("panel");
  panel->position = {3, 4, 0};
  const auto first = Create("Login", "Main");
  panel->updateComponent("Login", "Main", first);
  EXPECT_EQ(panel->container()->numChildren(), 0) << "not shown until addDisplayObj";
  panel->addDisplayObj(first->sharedDisplayObject());
  EXPECT_EQ(panel->container()->GetChildAt(0), first->displayObject());
  EXPECT_EQ(first->position(), (engine::Vector3{3, 4, 0}));

  // Handing over the component already held must not dispose it.
  panel->updateComponent("Login", "Main", first);
  EXPECT_FALSE(first->isDisposed());
  EXPECT_EQ(panel->ui(), first.get());

  const auto second = Create("Login", "Main");
  // The names are stored as given and not compared with the component, so "Other" is kept although
  // second was made from Main.
  panel->updateComponent("Login", "Other", second);
  EXPECT_TRUE(first->isDisposed());
  EXPECT_EQ(panel->ui(), second.get());
  EXPECT_EQ(panel->componentName, "Other");
}

TEST_F(UIPanelOperationsTest, SortingOrderAppliedAtOnceDecidesTheTopmostHit) {
  ASSERT_NE(package, nullptr);
  UIPanel* low = Panel("low");
  UIPanel* high = Panel("high");
  for (UIPanel* panel : {low, high}) {
    // Set before the panel has a component, so the box begins to follow when updateComponent
    // adopts one.
    panel->SetHitTestMode(HitTestMode::Raycast);
    panel->updateComponent("Login", "Main", Create("Login", "Main"));
    panel->addDisplayObj(panel->ui()->sharedDisplayObject());
    // Only the panels' own touch areas answer.
    panel->ui()->SetTouchable(false);
  }
  // low now has 10 against high's 0 and comes last in the order. The point 10, 10 lies in both 30
  // x 20 boxes, so the order alone decides the hit.
  low->SetSortingOrder(10, true);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"high", "low"}));
  EXPECT_EQ(Stage::inst().HitTest({10, 10}), low->container());
  high->SetSortingOrder(11, true);
  EXPECT_EQ(Stage::inst().HitTest({10, 10}), high->container());

  // The position event moves high's box to 100, 100 up to 130, 120, so 10, 10 is left to low and
  // 110, 110 belongs to high.
  high->ui()->SetXY(100, 100);
  EXPECT_EQ(Stage::inst().HitTest({10, 10}), low->container()) << "the box follows its component";
  EXPECT_EQ(Stage::inst().HitTest({110, 110}), high->container());
  // Default mode removes the touch area, and the component itself is not touchable, so nothing
  // answers at that point.
  high->SetHitTestMode(HitTestMode::Default);
  EXPECT_EQ(Stage::inst().HitTest({110, 110}), nullptr);
}

}  // namespace
}  // namespace Loomkit

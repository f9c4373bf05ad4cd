#include "ui/toolkit/ui_panel.h"

#include <gtest/gtest.h>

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
  static std::vector<std::string> PanelOrder() {
    std::vector<std::string> names;
    for (const UIPanel* panel : Stage::inst().panels())
      names.push_back(panel->gameObject()->name());
    return names;
  }
};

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
    Step();
    scaler->scaleMode = c.mode;
    scaler->screenMatchMode = c.match;
    scaler->designResolutionX = c.designX;
    scaler->designResolutionY = c.designY;
    scaler->ApplyChange();
    EXPECT_FLOAT_EQ(UIContentScaler::scaleFactor, c.factor) << c.what;
    EXPECT_EQ(GRoot::inst().width(), c.rootWidth) << c.what;
    EXPECT_EQ(GRoot::inst().height(), c.rootHeight) << c.what;
    EXPECT_EQ(GRoot::inst().scaleX(), c.factor) << c.what;
  }
}

TEST_F(UIPanelTest, SortingOrdersReSortStably) {
  UIPanel* a = Panel("a");
  UIPanel* b = Panel("b");
  UIPanel* c = Panel("c");
  a->SetSortingOrder(5, true);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "c", "a"}));
  c->SetSortingOrder(7, false);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "c", "a"})) << "until the next step";
  Step();
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "a", "c"}));
  b->SetSortingOrder(5, true);
  EXPECT_EQ(PanelOrder(), (std::vector<std::string>{"b", "a", "c"})) << "equal orders keep theirs";
  EXPECT_EQ(a->container()->sortingOrder, 5);
}

TEST_F(UIPanelTest, FitSizeFollowsTheRootOnResize) {
  UIPanel* fitted = Panel("fitted");
  fitted->fitScreen = FitScreen::FitSize;
  UIPanel* plain = Panel("plain");
  for (UIPanel* panel : {fitted, plain}) {
    auto component = std::make_shared<GComponent>();
    component->SetSize(100, 100);
    panel->SetUI(component);
  }
  EXPECT_EQ(fitted->ui()->size(), (engine::Vector2{1280, 720}));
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
  Step();
  ASSERT_NE(panel->ui(), nullptr);
  EXPECT_EQ(ChildNames(object), std::vector<std::string>{"Main"});
  const std::shared_ptr<GComponent> shown = panel->sharedUi();
  engine::Ref<engine::GameObject> caption =
      shown->GetChild("caption")->displayObject()->gameObject();

  engine::DestroyImmediate(object);

  EXPECT_TRUE(shown->isDisposed());
  EXPECT_FALSE(caption);
  EXPECT_TRUE(Stage::inst().panels().empty());
}

}  // namespace
}  // namespace Loomkit

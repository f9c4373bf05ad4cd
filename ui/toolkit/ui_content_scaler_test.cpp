/*
 * Checks how the scaler, the root and the stage share the screen size and the insets. The fixture
 * makes a stage and one scaler; the tests then change the scaler's fields or the screen resolution
 * and compare the static factors and the root's size. Some tests call ApplyChange directly through
 * Fit, others go through the root or a frame step, where the stage notices the new resolution and
 * drives the scaler itself. The expected numbers start from a 1280 x 720 screen and a stage camera
 * of orthographic size 5.
 */
#include "ui/toolkit/ui_content_scaler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/screen.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;
using ScaleMode = UIContentScaler::ScaleMode;
using MatchMode = UIContentScaler::ScreenMatchMode;

class ContentScaleTest : public UIContentTest {
 protected:
  // The stage is made up front because ApplyChange reads its camera and sizes the root only when a
  // stage exists.
  ContentScaleTest() {
    Stage::inst();
    scaler = engine::GameObject::Create("Scaler")->AddComponent<UIContentScaler>();
  }

  // Switches to fitting and applies it at once; the inset stays whatever the scaler last held.
  void Fit(MatchMode match, int designX, int designY) {
    scaler->scaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->screenMatchMode = match;
    scaler->designResolutionX = designX;
    scaler->designResolutionY = designY;
    scaler->ApplyChange();
  }

  UIContentScaler* scaler = nullptr;
};

TEST_F(ContentScaleTest, InsetsComeOffBothSidesOfTheRoot) {
  GRoot& root = GRoot::inst();
  EXPECT_EQ(root.leftOffset(), 0);
  EXPECT_EQ(root.physicalTopOffset(), 0);
  // Each inset counts twice: 1280 - 2 * 20 = 1240 wide here, and 720 - 2 * 30 = 660 high below.
  root.SetLeftOffset(20);
  EXPECT_EQ(root.width(), 1240);
  EXPECT_EQ(root.height(), 720);
  root.SetPhysicalTopOffset(30);
  EXPECT_EQ(scaler->physicalTopOffset, 30);
  EXPECT_EQ(root.topOffset(), 30);
  EXPECT_EQ(root.height(), 660);
  // In UI units: the left inset as given, the top one over the factor.
  UIContentScaler::scaleFactor = 2;
  // Called without the scaler, so this checks the root alone: 1280 / 2 = 640 wide less 2 * 20, and
  // 720 / 2 = 360 high less 2 * 15.
  root.ApplyContentScaleFactor();
  EXPECT_EQ(root.topOffset(), 15);
  EXPECT_EQ(root.width(), 640 - 40);
  EXPECT_EQ(root.height(), 360 - 30);
  EXPECT_EQ(root.scaleX(), 2);
}

TEST_F(ContentScaleTest, ScreenFittingUsesTheHeightBetweenTheInsets) {
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    float inset;
    MatchMode match;
    int designX, designY;
    float factor;
  };
  // On 1280 x 720 an inset of 60 leaves 600 pixels of height. The third case then compares 1280 /
  // 1280 with 600 / 720 and takes the smaller.
  const Case cases[] = {
      {"height", 1280, 720, 60, MatchMode::MatchHeight, 1280, 720, 600.0f / 720},
      {"width", 1280, 720, 60, MatchMode::MatchWidth, 640, 360, 2},
      {"smaller of the two", 1280, 720, 60, MatchMode::MatchWidthOrHeight, 1280, 720, 600.0f / 720},
      // 800 x 700 between the insets is landscape: the portrait design turns.
      {"orientation from the inset height", 800, 1000, 150, MatchMode::MatchWidth, 720, 1280,
       800.0f / 1280},
      {"no inset", 800, 1000, 0, MatchMode::MatchWidth, 720, 1280, 800.0f / 720},
  };
  for (const Case& c : cases) {
    engine::Screen::SetResolution(c.screenWidth, c.screenHeight);
    // The stage has to see the new size before the inset is set, since its resize handling clears
    // the scaler's inset.
    Step();
    scaler->physicalTopOffset = c.inset;
    Fit(c.match, c.designX, c.designY);
    const float height = static_cast<float>(c.screenHeight) - 2 * c.inset;
    EXPECT_FLOAT_EQ(UIContentScaler::scaleFactor, c.factor) << c.what;
    EXPECT_FLOAT_EQ(UIContentScaler::adapterScale, 2 * 5 * c.factor / height) << c.what;
  }
}

TEST_F(ContentScaleTest, AdapterScaleTakesTheStageCameraOrItsDefaultSize) {
  Stage::inst().camera()->SetOrthographicSize(8);
  // The factor is 720 / 360 = 2, so the changed camera size of 8 is what sets this result apart
  // from the default.
  Fit(MatchMode::MatchHeight, 1280, 360);
  EXPECT_FLOAT_EQ(UIContentScaler::adapterScale, 2 * 8 * 2.0f / 720);
  // Destroyed immediately, so that the stage's camera already reads null on the next line.
  engine::DestroyImmediate(Stage::inst().camera()->gameObject());
  ASSERT_EQ(Stage::inst().camera(), nullptr);
  Fit(MatchMode::MatchHeight, 1280, 720);
  EXPECT_FLOAT_EQ(UIContentScaler::adapterScale, 2 * Stage::kDefaultCameraSize * 1.0f / 720);
}

TEST_F(ContentScaleTest, TheCapComesAfterAdapterScaleAndOtherModesKeepIt) {
  // 1280 / 64 = 20, twice the cap, so the capped and uncapped results differ.
  Fit(MatchMode::MatchWidth, 64, 36);
  EXPECT_EQ(UIContentScaler::scaleFactor, UIContentScaler::kMaxScaleFactor);
  EXPECT_FLOAT_EQ(UIContentScaler::adapterScale, 2 * 5 * 20.0f / 720);
  // An arbitrary value that fitting would not give here, so an unwanted write would show.
  UIContentScaler::adapterScale = 3;
  scaler->scaleMode = ScaleMode::ConstantPixelSize;
  scaler->constantScaleFactor = 1.5f;
  scaler->ApplyChange();
  EXPECT_EQ(UIContentScaler::scaleFactor, 1.5f);
  EXPECT_EQ(UIContentScaler::adapterScale, 3);
  scaler->scaleMode = ScaleMode::ScaleWithScreenSize;
  // A zero design height skips the fitting, which leaves the factor at the 1.5 of the constant
  // mode before it.
  scaler->designResolutionY = 0;
  scaler->ApplyChange();
  EXPECT_EQ(UIContentScaler::scaleFactor, 1.5f) << "no design: nothing changes";
  EXPECT_EQ(UIContentScaler::adapterScale, 3);
}

TEST_F(ContentScaleTest, InsetsThatLeaveNoHeightKeepTheLastFactor) {
  Fit(MatchMode::MatchHeight, 1280, 360);
  const float adapter = UIContentScaler::adapterScale;
  // On a 720 high screen 360 leaves exactly 0 and 500 leaves -280, which covers both the edge and
  // a negative height.
  for (const float inset : {360.0f, 500.0f}) {
    scaler->physicalTopOffset = inset;
    scaler->ApplyChange();
    EXPECT_EQ(UIContentScaler::scaleFactor, 2) << inset;
    EXPECT_EQ(UIContentScaler::adapterScale, adapter) << inset;
  }
}

TEST_F(ContentScaleTest, ScreenSizeChangeClearsTheScalersInsetThenCallsBack) {
  GRoot& root = GRoot::inst();
  scaler->screenMatchMode = MatchMode::MatchHeight;
  scaler->scaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->designResolutionX = 1280;
  scaler->designResolutionY = 360;
  // The root hands the inset to the scaler and the factor is fitted again: (720 - 2 * 60) / 360.
  root.SetPhysicalTopOffset(60);
  EXPECT_FLOAT_EQ(UIContentScaler::scaleFactor, 600.0f / 360);
  std::vector<std::string> seen;
  Stage::inst().onStageResized.Add([&](EventContext*) { seen.push_back("resized"); });
  Stage::inst().screenSizeChangedCB = [&] {
    seen.push_back("changed");
    EXPECT_EQ(scaler->physicalTopOffset, 0);
    EXPECT_FLOAT_EQ(UIContentScaler::scaleFactor, 2);
    EXPECT_EQ(root.width(), 720) << "the root is applied first";
  };
  // With the scaler's inset cleared the factor becomes 720 / 360 = 2, which makes the root 1440 /
  // 2 = 720 wide.
  engine::Screen::SetResolution(1440, 720);
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"resized", "changed"}));
  // The root keeps its inset, so the same value again does not reach the scaler.
  EXPECT_EQ(root.physicalTopOffset(), 60);
  EXPECT_EQ(root.topOffset(), 30);
  root.SetPhysicalTopOffset(60);
  EXPECT_EQ(scaler->physicalTopOffset, 0);
  // A handler that prevents the resize stops the sequence before the scaler.
  Stage::inst().onStageResized.Add([](EventContext* context) { context->PreventDefault(); });
  // A marker value: it survives only if the sequence stops before the scaler's inset is cleared.
  scaler->physicalTopOffset = 40;
  engine::Screen::SetResolution(1280, 720);
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"resized", "changed", "resized"}));
  EXPECT_EQ(scaler->physicalTopOffset, 40);
}

}  // namespace
}  // namespace Loomkit

/*
 * Tests how pixel masks are loaded from pack files, filed under keys made from their urls, found
 * again and used as a button's touch area. A test writes its packs first, then calls PackAndStart,
 * asks for loads through Load and runs frames with Step so that pending loads can answer into the
 * fixture's answers. Find reads the manager directly, while the first test also checks the effect
 * through Stage::isTouchOnUI.
 */
#include "ui/toolkit/pixel_hit_test_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config_tables/cfg_test_tables.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "ui/toolkit/g_button.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using Mox::Dravel::testing::BuildPack;
using testing::UIContentTest;

// The mask of the pack format's example: four cells a row, each 2 x 2 pixels of an 8 x 4 image,
// the first row set.
const Mox::Dravel::testing::MaskContents kButtonMask{
    .name = "btn", .scale = 2, .width = 4, .pixels = {0x0F}, .swidth = 8, .sheight = 4};

// An 8 x 4 button whose title covers all of it.
constexpr const char* kShapes = R"({"components": [
  {"name": "Btn", "type": "button", "width": 8, "height": 4, "children": [
    {"kind": "text", "name": "title", "text": "OK", "width": 8, "height": 4}]}]})";

class PixelHitTestMgrTest : public UIContentTest {
 protected:
  // The manager is a singleton that outlives a test, so packs filed by one test would answer the
  // next one's loads. The destructor's body runs while answers still exists.
  PixelHitTestMgrTest() { PixelHitTestMgr::inst().ResetForTests(); }
  ~PixelHitTestMgrTest() override { PixelHitTestMgr::inst().ResetForTests(); }

  // Answers of loadConfig, in order.
  PixelHitTestMgr::ActionBool Record() {
    return [this](bool success) { answers.push_back(success); };
  }

  void Load(const std::string& url) { PixelHitTestMgr::inst().loadConfig(url, Record()); }

  static std::shared_ptr<PixelHitTest> Find(const std::string& url,
                                            const std::string& subkey = "") {
    return PixelHitTestMgr::inst().GetPixelHitTest(url, subkey);
  }

  // The mouse at a stage point (y down from the top).
  static void MouseAt(float x, float y) {
    // Input counts y up from the bottom while the tests give stage points, so y is flipped here
    // and Stage flips it back: on a screen 600 high, stage y 52 is set as 548.
    engine::Input::SetMouse({x, static_cast<float>(engine::Screen::height()) - y, 0});
    engine::Input::BeginFrame();
  }

  std::vector<bool> answers;
};

TEST_F(PixelHitTestMgrTest, AButtonAnswersTouchesOnlyWhereItsMaskIsSet) {
  Write("LOOM/common/pixels.bytes", BuildPack({kButtonMask}));
  WriteUIPackage("Shapes", kShapes);
  PackAndStart();
  Load("LOOM/common/pixels.bytes");
  Step(3);
  ASSERT_EQ(answers, std::vector<bool>{true});
  ASSERT_NE(AddPackage("Shapes"), nullptr);
  auto button = Create<GButton>("Shapes", "Btn");
  ASSERT_NE(button, nullptr);
  button->SetXY(100, 50);
  GRoot::inst().AddChild(button);
  // This is (0, 2) inside the button, a point in the mask's clear second row, so the same touch
  // must miss once the mask is in place.
  MouseAt(100, 52);
  ASSERT_TRUE(Stage::isTouchOnUI()) << "without a mask the whole button answers";

  struct Point {
    float x;
    float y;
    bool hits;
  };
  // With scale 2 a point's cell is its coordinates halved and rounded down: (7, 1) is column 3 of
  // row 0, bit 3 of 0x0F, which is set; (0, 3.9) is row 1, bit 4, which is clear.
  const Point points[] = {{0, 0, true}, {7, 1, true}, {0, 2, false}, {0, 3.9f, false}};
  // By a sub key, by an "ui://" icon url, by the icon form.
  const std::function<void(GButton&)> forms[] = {
      [](GButton& b) { b.UpdateTouchArea("anything", "btn.png"); },
      [](GButton& b) { b.UpdateTouchArea("ui://btn", ""); },
      [](GButton& b) {
        b.SetIcon("ui://btn");
        b.UpdateTouchArea();
      },
  };
  int form = 0;
  for (const auto& update : forms) {
    // Clearing the area first makes each form prove that it sets the mask itself instead of
    // inheriting it from the form before.
    button->rootContainer()->hitArea.reset();
    update(*button);
    ASSERT_EQ(button->rootContainer()->hitArea, Find("ui://btn")) << form;
    for (const Point& point : points) {
      MouseAt(100 + point.x, 50 + point.y);
      EXPECT_EQ(Stage::isTouchOnUI(), point.hits) << form << ": " << point.x << ", " << point.y;
    }
    ++form;
  }

  button->UpdateTouchArea("", "btn");
  EXPECT_NE(button->rootContainer()->hitArea, nullptr) << "an empty name changes nothing";
  button->UpdateTouchArea("ui://other", "");
  EXPECT_EQ(button->rootContainer()->hitArea, nullptr) << "no such mask clears the area";
  MouseAt(100, 52);
  EXPECT_TRUE(Stage::isTouchOnUI());
}

TEST_F(PixelHitTestMgrTest, PacksAreFiledByTheirUrlsFolderAndFoundByFolderAndName) {
  Write("masks/shop/pixels.bytes", BuildPack({kButtonMask}));
  // A pack at the top level has no folder, so its key is its file name without the extension. The
  // mask bears the same name, which lets the url "pixels" serve as both key and name.
  Write("pixels.bytes", BuildPack({{.name = "pixels", .width = 8, .pixels = {0x01}}}));
  PackAndStart();
  Load("masks\\shop\\pixels.bytes");
  Load("pixels.bytes");
  Step(3);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  const struct {
    const char* url;
    const char* subkey;
    bool found;
  } lookups[] = {
      {"masks/shop/btn.png", "", true},
      {"masks/shop/btn", "", true},
      {"masks/shop/other.png", "", false},
      {"masks/btn.png", "", false},
      {"pixels", "", true},
      {"pixels.png", "", true},
      {"ui://btn", "", false},
      {"masks/shop/btn.png", "btn", false},
  };
  for (const auto& lookup : lookups) {
    EXPECT_EQ(Find(lookup.url, lookup.subkey) != nullptr, lookup.found)
        << lookup.url << " / " << lookup.subkey;
  }
  EXPECT_EQ(Find("masks/shop/btn")->sourceWidth, 8.0f);
  EXPECT_EQ(PixelHitTestMgr::KeyOf("masks/shop/pixels.bytes"), "masks/shop");
  EXPECT_EQ(PixelHitTestMgr::KeyOf("pixels.bytes"), "pixels");
  EXPECT_EQ(PixelHitTestMgr::KeyOf("a.b/pixels"), "a.b");
}

TEST_F(PixelHitTestMgrTest, AnUrlFiledOrLoadingIsAnsweredWithoutLoadingAgain) {
  constexpr const char* kFirst = "LOOM/common/pixels.bytes";
  constexpr const char* kSecond = "LOOM/extra/pixels.bytes";
  constexpr const char* kFolder = "masks/a.bytes";
  Write(kFirst, BuildPack({kButtonMask}));
  Write(kSecond, BuildPack({{.name = "btn", .width = 8, .pixels = {0xFF}},
                            {.name = "star", .width = 8, .pixels = {0xFF}}}));
  Write(kFolder, BuildPack({kButtonMask}));
  Write("masks/b.bytes", BuildPack({{.name = "star", .width = 8, .pixels = {0xFF}}}));
  PackAndStart();
  Load(kFirst);
  Load(kFirst);
  // A null callback is accepted and adds no answer, which is why three calls leave two.
  PixelHitTestMgr::inst().loadConfig(kFirst, nullptr);
  Step(3);
  EXPECT_EQ(answers, (std::vector<bool>{true, true})) << "joined, answered in call order";
  Load(kFirst);
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true})) << "filed: answered at once";
  EXPECT_EQ(Refs(kFirst), 1u) << "one load, its pack kept referenced";

  Load(kSecond);
  Step(3);
  EXPECT_EQ(answers.back(), true);
  ASSERT_NE(Find("", "star"), nullptr) << "a second pack under common adds its names";
  // Both packs hold a btn; 0x0F is the first pack's pixels and 0xFF the second's, so the value
  // tells which one stayed.
  EXPECT_EQ(Find("", "btn")->data().pixels, std::vector<std::uint8_t>{0x0F})
      << "and keeps the names filed first";

  Load(kFolder);
  Step(3);
  // masks/b.bytes shares the key "masks" with the pack filed just before, so it is answered inside
  // the call, and its star mask is not filed.
  Load("masks/b.bytes");
  EXPECT_EQ(answers.back(), true) << "another pack of a filed folder counts as filed";
  EXPECT_EQ(Refs("masks/b.bytes"), 0u);
  EXPECT_EQ(Find("masks/star"), nullptr);

  answers.clear();
  Load("");
  Load("LOOM/common/missing.bytes");
  Step(5);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(PixelHitTestMgrTest, AnUnreadablePackAnswersFalseAndFilesNothing) {
  std::vector<std::uint8_t> damaged = BuildPack({kButtonMask});
  // Half of the bytes are cut off, so the file exists but cannot be read as a pack; the answer is
  // false, as for a missing file.
  damaged.resize(damaged.size() / 2);
  Write("LOOM/common/pixels.bytes", damaged);
  PackAndStart();
  Load("LOOM/common/pixels.bytes");
  Step(3);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(Find("", "btn"), nullptr);
}

}  // namespace
}  // namespace Loomkit

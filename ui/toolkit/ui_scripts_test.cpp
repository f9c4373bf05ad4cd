/*
 * Runs Lua scripts in the real host against UI packages and a pixel mask that each test writes,
 * packs and loads as content. The sources and the mask are written first, StartContent and
 * Initialize bring the host up on them, and Step lets asynchronous loads and animations advance
 * before results are read. Script globals carry values from one script to the next and back to the
 * C++ checks. The toolkit state is static and shared by the whole process, so the fixture empties
 * it on both sides of a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "config_tables/cfg_test_tables.h"
#include "launcher/launcher_test_content.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/n_texture.h"
#include "ui/toolkit/pixel_hit_test_mgr.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {
namespace {

using reflect::Value;

// A title image and an 8 x 4 button, in a package of the default language and its English twin.
constexpr const char* kLanguagePackage = R"({"images": ["title.png"], "components": [
  {"name": "Title", "width": 16, "height": 8, "children": [
    {"kind": "image", "name": "title", "image": "title"}]},
  {"name": "Btn", "type": "button", "width": 8, "height": 4, "children": [
    {"kind": "text", "name": "title", "text": "OK", "width": 8, "height": 4}]}]})";

// Scripts in the real host load packages and masks packed as content.
class UIScriptsTest : public Mox::Dravel::LuaHostTest {
 protected:
  // State left by an earlier test in the process would otherwise decide this one. The destructor
  // resets again while the base fixture, and with it the host, still exists.
  UIScriptsTest() { Reset(); }
  ~UIScriptsTest() override {
    Reset();
    engine::Input::Reset();
    engine::Screen::Reset();
  }

  static void Reset() {
    UIPackage::RemoveAllPackages();
    UIPackage::s_langPackName.clear();
    UIPackage::s_defaultPackName.clear();
    Timers::inst().Clear();
    PixelHitTestMgr::inst().ResetForTests();
    NTexture::SetEmpty(nullptr);
  }

  // Writes a package source folder and packs it into the content source, so it must run before
  // StartContent. It returns void because ASSERT_TRUE can only be used in a void function.
  void WriteUIPackage(const std::string& name, std::pair<int, int> titleSize) {
    const auto folder = root / "ui_source" / name;
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before Pack reads it.
    std::ofstream(folder / uipack::UIPacker::kDescriptionFile) << kLanguagePackage;
    const auto png =
        engine.CreateObject<engine::Texture2D>("png", titleSize.first, titleSize.second)
            ->EncodeToPNG();
    std::ofstream(folder / "title.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const uipack::UIPacker::Result packed = uipack::UIPacker::Pack(folder, root / "source");
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  static void MouseAt(float x, float y) {
    // The toolkit measures y from the top and the input from the bottom, so y is flipped: on a
    // screen 720 high, 51 becomes 669.
    engine::Input::SetMouse({x, static_cast<float>(engine::Screen::height()) - y, 0});
    engine::Input::BeginFrame();
  }
};

TEST_F(UIScriptsTest, AScriptAddsAPackageInItsLanguageAndShapesAButtonByAMask) {
  WriteUIPackage("cn_main", {16, 8});
  WriteUIPackage("en_main", {32, 16});
  // At scale 2 each mask cell covers 2 x 2 units, so the 8 x 4 button has 4 x 2 cells, which fit
  // in one byte. The checks below expect the upper row to be solid and the lower row clear.
  Write(
      "LOOM/common/pixels.bytes",
      Mox::Dravel::testing::BuildPack(
          {{.name = "btn", .scale = 2, .width = 4, .pixels = {0x0F}, .swidth = 8, .sheight = 4}}));
  StartContent();
  Host().Initialize();

  // The script asks for the package by its default name, cn_main, while English is active. The
  // mask is requested twice, the second time without a callback, to show that it is loaded once.
  Host().DoString(R"(
    local Loomkit = host.Loomkit
    local UIPackage = Loomkit.UIPackage
    UIPackage.SetDefaultPack('cn')
    UIPackage.SwitchLanguage('en')
    added = {}
    UIPackage.AddPackageEx('cn_main', true, function(name, package)
      added[#added + 1] = name .. ':' .. package.name
    end)
    local masks = Loomkit.PixelHitTestMgr.inst
    masks:loadConfig('LOOM/common/pixels.bytes', function(ok) loaded = ok end)
    masks:loadConfig('LOOM/common/pixels.bytes')
  )",
                  "test");
  Step(5);
  EXPECT_EQ(Eval("return table.concat(added, ' ')"), Value("cn_main:cn_main"));
  EXPECT_EQ(Eval("return loaded"), Value(true));
  EXPECT_EQ(Refs("LOOM/common/pixels.bytes"), 1u) << "loaded once";

  // The animation starts after the button is placed at y 50, and `started` records the state
  // before any frame has passed.
  Host().DoString(R"(
    local Loomkit = host.Loomkit
    title = Loomkit.UIPackage.CreateObject('cn_main', 'Title')
    button = Loomkit.UIPackage.CreateObject('cn_main', 'Btn')
    button:SetXY(100, 50)
    Loomkit.GRoot.inst:AddChild(button)
    button:UpdateTouchArea('ui://btn')
    local mask = Loomkit.PixelHitTestMgr.inst:GetPixelHitTest('any', 'btn.png')
    hits = tostring(mask:HitTest(8, 4, 7, 1)) .. ' ' .. tostring(mask:HitTest(8, 4, 0, 2))
    Loomkit.GRoot.inst:PlayUIAnimation({button}, Loomkit.AnimOrientation.Vertical, false, 50, 1, 1,
                                       0, Loomkit.AnimUnitType.None)
    started = button.y .. ' ' .. button.alpha
  )",
                  "test");
  Step(10);
  // The button begins 50 below its place, 50 + 50 = 100, and fully transparent.
  EXPECT_EQ(Eval("return started"), Value("100.0 0.0"));
  EXPECT_EQ(Eval("return button.y .. ' ' .. button.alpha"), Value("50.0 1.0"))
      << "slid up into its place";
  // The package keeps the name it was asked for, yet its atlas comes from the English twin.
  EXPECT_EQ(UIPackage::GetByName("cn_main")->GetItemByName("atlas0")->texture->texPath,
            "LOOM/en_main/en_main_atlas0.png");
  // English's title is twice as large as the default one.
  EXPECT_EQ(Eval("return title:GetChild('title').texture.nativeTexture.width"), Value(32));
  // Point (7, 1) falls in cell (3, 0) of the upper row, and (0, 2) in cell (0, 1) of the lower
  // row.
  EXPECT_EQ(Eval("return hits"), Value("true false"));
  // With the button at rest at (100, 50), this is its local point (7, 1). The check has to follow
  // the animation, which began with the button at y 100.
  MouseAt(107, 51);
  EXPECT_TRUE(Stage::isTouchOnUI());
  MouseAt(100, 52);
  EXPECT_FALSE(Stage::isTouchOnUI()) << "clear in the mask, though the title lies there";

  Host().DoString(R"(
    local NTexture = host.Loomkit.NTexture
    NTexture.Empty = NTexture(title:GetChild('title').texture.nativeTexture)
    given = NTexture.Empty.nativeTexture.width
    NTexture.Empty = nil
    fresh = NTexture.Empty.nativeTexture.width
  )",
                  "test");
  EXPECT_EQ(Eval("return given"), Value(32));
  EXPECT_EQ(Eval("return fresh"), Value(2)) << "made afresh after being set to none";
}

}  // namespace
}  // namespace Loomkit

/*
 * Checks that a font or button sound reaches the toolkit only when its asset was delivered. The
 * fixture packs one font and one sound; each test starts loads, steps frames until the callbacks
 * have run, and then reads the toolkit's static state.
 */
#include "ui/loom_asset_util.h"

#include <gtest/gtest.h>

#include <optional>

#include "assets/asset_test_content.h"
#include "platform/engine/audio_clip.h"
#include "ui/toolkit/font_manager.h"
#include "ui/toolkit/ui_config.h"

namespace Mox::Dravel {
namespace {

class LOOMAssetUtilTest : public AssetContentTest {
 protected:
  LOOMAssetUtilTest() {
    Write("fonts/Main.ttf", "font bytes");
    Write("sounds/click.mp3", "sound bytes");
    PackAndStart();
  }
  // The font cache and the config are static and outlive the fixture, so they are reset here to
  // keep one test from seeing another's font or sound.
  ~LOOMAssetUtilTest() override {
    Loomkit::FontManager::ClearFontCache();
    Loomkit::UIConfig::buttonSound.reset();
    Loomkit::UIConfig::defaultFont = Loomkit::UIConfig::kDefaultFontName;
  }

  // Null for an unknown name and also for a registered font of another type, because the cast then
  // gives null.
  static engine::Font* Registered(const std::string& name) {
    if (!Loomkit::FontManager::Has(name)) return nullptr;
    auto font =
        std::dynamic_pointer_cast<Loomkit::DynamicFont>(Loomkit::FontManager::GetFont(name));
    return font ? font->nativeFont() : nullptr;
  }
};

TEST_F(LOOMAssetUtilTest, FontsRegisterByFileNameOnlyWhenDelivered) {
  LOOMAssetUtil::SetDefaultFont("fonts/Main.ttf");
  EXPECT_EQ(Loomkit::UIConfig::defaultFont, "Main");

  std::optional<bool> done;
  LOOMAssetUtil::RegisterFont("fonts/Main.ttf", [&](bool ok) { done = ok; });
  Step(3);
  ASSERT_EQ(done, true);
  engine::Font* font = Registered("Main");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Refs("fonts/Main.ttf"), 1u);

  // Emptied so that the false expected below can come only from the failed load.
  done.reset();
  LOOMAssetUtil::RegisterFont("fonts/Gone.ttf", [&](bool ok) { done = ok; });
  // Covers the branch that skips an empty completion.
  LOOMAssetUtil::RegisterFont("fonts/Gone.ttf", nullptr);
  Step(8);
  EXPECT_EQ(done, false);
  EXPECT_FALSE(Loomkit::FontManager::Has("Gone"));

  // A failed load of a name already registered leaves the good font.
  LOOMAssetUtil::RegisterFontSync("missing/Main.ttf");
  Step(8);
  EXPECT_EQ(Registered("Main"), font);
}

TEST_F(LOOMAssetUtilTest, TheButtonSoundFollowsADeliveredClipOnly) {
  LOOMAssetUtil::SetDefaultAudio("sounds/click.mp3");
  Step(3);
  ASSERT_NE(Loomkit::UIConfig::buttonSound, nullptr);
  engine::AudioClip* clip = Loomkit::UIConfig::buttonSound->nativeClip();
  EXPECT_NE(clip, nullptr);
  LOOMAssetUtil::SetDefaultAudio("sounds/gone.mp3");
  Step(8);
  ASSERT_NE(Loomkit::UIConfig::buttonSound, nullptr);
  // The same native clip shows that the failed load replaced nothing.
  EXPECT_EQ(Loomkit::UIConfig::buttonSound->nativeClip(), clip);
}

}  // namespace
}  // namespace Mox::Dravel

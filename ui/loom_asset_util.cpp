/*
 * Turns asset paths into toolkit state. The default font name is written at once from the path,
 * while fonts and the button sound change only inside the callback given to the asset manager.
 * Both the default name and the registered name come from FontName, so the same path gives
 * matching names.
 */
#include "ui/loom_asset_util.h"

#include <filesystem>
#include <memory>

#include "assets/asset_manager.h"
#include "platform/engine/audio_clip.h"
#include "platform/engine/font.h"
#include "ui/toolkit/font_manager.h"
#include "ui/toolkit/n_audio_clip.h"
#include "ui/toolkit/ui_config.h"

namespace Mox::Dravel {

std::string LOOMAssetUtil::FontName(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

void LOOMAssetUtil::SetDefaultFont(const std::string& path) {
  Loomkit::UIConfig::defaultFont = FontName(path);
}

void LOOMAssetUtil::RegisterFont(const std::string& path, const ActionBool& onComplete) {
  // Captured by value below, because path is a reference that may no longer be valid when the
  // callback runs.
  const std::string name = FontName(path);
  AssetManager::Instance().LoadAssetAsync<engine::Font>(
      path, std::function<void(engine::Font*)>([name, onComplete](engine::Font* font) {
        if (font != nullptr) {
          Loomkit::FontManager::RegisterFont(std::make_shared<Loomkit::DynamicFont>(name, font));
        }
        if (onComplete) onComplete(font != nullptr);
      }));
}

void LOOMAssetUtil::RegisterFontSync(const std::string& path) {
  RegisterFont(path, nullptr);
}

void LOOMAssetUtil::SetDefaultAudio(const std::string& path) {
  AssetManager::Instance().LoadAssetAsync<engine::AudioClip>(
      path, std::function<void(engine::AudioClip*)>([](engine::AudioClip* clip) {
        // Without this check a failed load would replace a working sound.
        if (clip != nullptr)
          Loomkit::UIConfig::buttonSound = std::make_shared<Loomkit::NAudioClip>(clip);
      }));
}

}  // namespace Mox::Dravel

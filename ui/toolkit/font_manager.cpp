/*
 * Keeps one map from names and aliases to shared fonts, filled by registration and by lookups that
 * miss.
 */
#include "ui/toolkit/font_manager.h"

namespace Loomkit {

std::map<std::string, std::shared_ptr<BaseFont>>& FontManager::Fonts() {
  static std::map<std::string, std::shared_ptr<BaseFont>> fonts;
  return fonts;
}

void FontManager::RegisterFont(const std::shared_ptr<BaseFont>& font, const std::string& alias) {
  if (!font) return;
  // Replaces an earlier font of the same name, though that font stays reachable under its own
  // alias.
  Fonts()[font->name] = font;
  if (!alias.empty()) Fonts()[alias] = font;
}

void FontManager::UnregisterFont(const std::shared_ptr<BaseFont>& font) {
  // Matches by pointer, so the name and alias entries go together.
  std::erase_if(Fonts(), [&font](const auto& entry) { return entry.second == font; });
}

std::shared_ptr<BaseFont> FontManager::GetFont(const std::string& name) {
  auto& fonts = Fonts();
  if (auto found = fonts.find(name); found != fonts.end()) return found->second;
  auto font = std::make_shared<DynamicFont>(name, nullptr);
  // From here on Has reports the name as known.
  fonts.emplace(name, font);
  return font;
}

bool FontManager::Has(const std::string& name) {
  return Fonts().contains(name);
}

void FontManager::ClearFontCache() {
  Fonts().clear();
}

}  // namespace Loomkit

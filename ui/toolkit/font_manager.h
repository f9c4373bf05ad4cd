#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/font.h"
#include "platform/engine/object.h"

namespace Loomkit {

// A font the toolkit draws text with, known by name.
class BaseFont {
 public:
  explicit BaseFont(std::string name) : name(std::move(name)) {}
  virtual ~BaseFont() = default;
  std::string name;
};

// A font drawn by the engine from an engine font.
class DynamicFont : public BaseFont {
 public:
  DynamicFont(std::string name, engine::Font* font) : BaseFont(std::move(name)), font_(font) {}
  engine::Font* nativeFont() const { return font_.get(); }

 private:
  engine::Ref<engine::Font> font_;
};

// The fonts the toolkit knows, by name and by alias. Main thread only.
class FontManager {
 public:
  // Under the font's name, and under `alias` too when it is not empty.
  static void RegisterFont(const std::shared_ptr<BaseFont>& font, const std::string& alias = "");
  static void UnregisterFont(const std::shared_ptr<BaseFont>& font);
  // By name or alias; a name never registered gets a dynamic font of that name without an
  // engine font, kept for the next ask.
  static std::shared_ptr<BaseFont> GetFont(const std::string& name);
  static bool Has(const std::string& name);
  static void ClearFontCache();

 private:
  static std::map<std::string, std::shared_ptr<BaseFont>>& Fonts();
};

}  // namespace Loomkit

/*
 * The setters store a value and then call Show, which picks the normal or selected variant and
 * pushes it into the title and icon children. ConstructExtension finds those two by name and holds
 * them weakly, so until it has run, or once a child is gone, a setter only records its value.
 * Translation goes through the same path: refreshText replaces the stored titles and shows them.
 */
#include "ui/toolkit/g_button.h"

#include "ui/toolkit/package_descriptor.h"
#include "ui/toolkit/pixel_hit_test_mgr.h"
#include "ui/toolkit/translation_helper.h"

namespace Loomkit {

void GButton::SetTitle(const std::string& title) {
  title_ = title;
  Show();
}

void GButton::SetSelectedTitle(const std::string& title) {
  selectedTitle_ = title;
  Show();
}

void GButton::SetIcon(const std::string& icon) {
  icon_ = icon;
  Show();
}

void GButton::SetSelectedIcon(const std::string& icon) {
  selectedIcon_ = icon;
  Show();
}

void GButton::SetSelected(bool selected) {
  selected_ = selected;
  Show();
}

void GButton::ConstructExtension() {
  auto find = [this](const char* name) -> std::weak_ptr<GObject> {
    GObject* child = GetChild(name);
    return child ? child->weak_from_this() : std::weak_ptr<GObject>();
  };
  titleObject_ = find(kTitleChild);
  iconObject_ = find(kIconChild);
  // What the title child was made with is the button's title until set.
  if (auto shown = titleObject_.lock(); shown && title_.empty()) title_ = shown->text();
  // An icon set before this call wins over the one the child was made with.
  if (auto shown = iconObject_.lock(); shown && icon_.empty()) icon_ = shown->icon();
  Show();
}

void GButton::UpdateTouchArea() {
  UpdateTouchArea(icon_, "");
}

void GButton::UpdateTouchArea(const std::string& name, const std::string& subKey) {
  if (name.empty()) return;
  rootContainer()->hitArea = PixelHitTestMgr::inst().GetPixelHitTest(name, subKey);
}

void GButton::refreshText(const ItemDescription& buffer, std::size_t beginPos) {
  if (beginPos >= buffer.children.size()) return;
  title_ = TranslationHelper::TranslateText(buffer, beginPos);
  if (auto selected = TranslationHelper::TranslateSelectedText(buffer, beginPos)) {
    selectedTitle_ = *selected;
  }
  Show();
}

void GButton::Show() {
  if (auto shown = titleObject_.lock()) {
    // With title "Buy" and no selected title, a selected button still shows "Buy".
    shown->SetText(selected_ && !selectedTitle_.empty() ? selectedTitle_ : title_);
  }
  if (auto shown = iconObject_.lock()) {
    shown->SetIcon(selected_ && !selectedIcon_.empty() ? selectedIcon_ : icon_);
  }
}

}  // namespace Loomkit

#pragma once

#include <string>

#include "ui/toolkit/g_component.h"

namespace Loomkit {

// A component with a title and an icon, shown by its children named "title" (text) and "icon"
// (a loader); selected, it shows its selected title and icon where they are set. Main thread
// only.
class GButton : public GComponent {
 public:
  static constexpr const char* kTitleChild = "title";
  static constexpr const char* kIconChild = "icon";

  GButton() { compType = CompType::Button; }

  const std::string& title() const { return title_; }
  void SetTitle(const std::string& title);
  const std::string& selectedTitle() const { return selectedTitle_; }
  void SetSelectedTitle(const std::string& title);
  std::string icon() const override { return icon_; }
  void SetIcon(const std::string& icon) override;
  const std::string& selectedIcon() const { return selectedIcon_; }
  void SetSelectedIcon(const std::string& icon);
  bool selected() const { return selected_; }
  void SetSelected(bool selected);
  std::string text() const override { return title_; }
  void SetText(const std::string& text) override { SetTitle(text); }

  // Finds the title and icon children once the button's children are made.
  void ConstructExtension();
  // The title from the description, and the selected title where the string table has one,
  // both through the current string table.
  void refreshText(const ItemDescription& buffer, std::size_t beginPos) override;

  // The button answers touches only where the pixel mask that the name (and sub key) find is
  // set; no mask found clears the touch area, an empty name leaves it. The first form names the
  // mask by the icon url.
  void UpdateTouchArea();
  void UpdateTouchArea(const std::string& name, const std::string& subKey);

 private:
  void Show();

  std::weak_ptr<GObject> titleObject_;
  std::weak_ptr<GObject> iconObject_;
  std::string title_, selectedTitle_, icon_, selectedIcon_;
  bool selected_ = false;
};

}  // namespace Loomkit

#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/g_component.h"

namespace Loomkit {

enum class FitScreen { None = 0, FitSize = 1 };
enum class HitTestMode { Default = 0, Raycast = 1 };

// A container over its own engine object that shows one component outside the root, drawn
// and hit-tested among the other panels by its sorting order. With FitSize the component takes
// the root's size, again at every screen size change. Destroying the panel (or anything above
// it) disposes its component, without destroying that tree a second time. Main thread only.
class UIPanel final : public engine::Behaviour {
 public:
  std::string packageName;
  std::string componentName;
  FitScreen fitScreen = FitScreen::None;
  HitTestMode hitTestMode = HitTestMode::Default;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  Container* container() const { return container_.get(); }
  GComponent* ui() const { return ui_.get(); }
  const std::shared_ptr<GComponent>& sharedUi() const { return ui_; }
  // Makes the component of packageName and componentName, replacing the one held.
  void CreateUI();
  // Holds `component` (disposing the one held) and shows it.
  void SetUI(const std::shared_ptr<GComponent>& component);

  int sortingOrder() const { return sortingOrder_; }
  // Stored on the panel and its container; with apply the stage re-sorts the panels now,
  // otherwise at its next step.
  void SetSortingOrder(int value, bool apply);
  void SetHitTestMode(HitTestMode value) { hitTestMode = value; }

  // Follows the content scale and, with FitSize, the root's size.
  void HandleScreenSizeChanged();

 private:
  std::shared_ptr<Container> container_;
  std::shared_ptr<GComponent> ui_;
  int sortingOrder_ = 0;
};

}  // namespace Loomkit

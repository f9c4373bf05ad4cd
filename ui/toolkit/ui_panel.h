#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/g_component.h"

namespace Loomkit {

enum class FitScreen { None = 0, FitSize = 1 };
// Raycast gives the panel's container a box touch area over its component's rectangle.
enum class HitTestMode { Default = 0, Raycast = 1 };

class PanelHitBox;

// A container over its own engine object that shows one component outside the root, drawn
// and hit-tested among the other panels by its sorting order. With FitSize the component takes
// the root's size, again at every screen size change. Destroying the panel (or anything above
// it) disposes its component, without destroying that tree a second time. Main thread only.
class UIPanel final : public engine::Behaviour {
 public:
  using onCreateComponent = std::function<void(GComponent* component)>;

  std::string packageName;
  std::string componentName;
  FitScreen fitScreen = FitScreen::None;
  HitTestMode hitTestMode = HitTestMode::Default;
  // The placement given to each component the panel takes: position, scale (kept unless both
  // are non-zero) and rotations about x, y and z.
  engine::Vector3 position;
  engine::Vector2 scale{1, 1};
  engine::Vector3 rotation;
  // The panel's fixed place inside its UI root layer (base + offset) when above 0.
  int offset = 0;

  UIPanel();
  ~UIPanel() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  Container* container() const { return container_.get(); }
  GComponent* ui() const { return ui_.get(); }
  const std::shared_ptr<GComponent>& sharedUi() const { return ui_; }
  // Set once the panel took or made its component; the panel then makes none at its start.
  bool created() const { return created_; }
  // Makes the component of packageName and componentName, replacing the one held.
  void CreateUI();
  // Holds `component` (disposing the one held), gives it the panel's placement and shows it.
  void SetUI(const std::shared_ptr<GComponent>& component);

  // Records the names and holds `obj` in place of the component held (disposed, unless it is
  // `obj` itself), giving it the panel's placement and touch area. It does not show it: see
  // addDisplayObj.
  void updateComponent(const std::string& packName, const std::string& compName,
                       const std::shared_ptr<GComponent>& obj);
  // Shows `obj` as the container's first child.
  void addDisplayObj(const std::shared_ptr<DisplayObject>& obj);
  // For scripts: replaces the held component by a new one of the package and shows it; dele
  // sees it before it is shown. Null when a name is empty; an item that is not a component is
  // disposed and refused with std::invalid_argument.
  std::shared_ptr<GComponent> createComponent(const std::string& packName,
                                              const std::string& compName,
                                              const onCreateComponent& dele);

  int sortingOrder() const { return sortingOrder_; }
  // Stored on the panel and its container; with apply the stage re-sorts the panels now,
  // otherwise at its next step.
  void SetSortingOrder(int value, bool apply);
  void SetHitTestMode(HitTestMode value);

  // Follows the content scale and, with FitSize, the root's size.
  void HandleScreenSizeChanged();

 private:
  // Placement and touch area of a component the panel takes.
  void Adopt(GComponent& component);
  void UpdateHitArea();
  void ApplyHitTestMode();

  std::shared_ptr<Container> container_;
  std::shared_ptr<GComponent> ui_;
  std::shared_ptr<PanelHitBox> hitBox_;
  int sortingOrder_ = 0;
  bool created_ = false;
};

}  // namespace Loomkit

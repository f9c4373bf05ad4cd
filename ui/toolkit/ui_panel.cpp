/*
 * Shows one component in a container built over the panel's own engine object. A component arrives
 * through SetUI, createComponent or updateComponent, and all three pass it to Adopt, which applies
 * the panel's placement and ties the Raycast box to it. From then on the component's position and
 * size events refresh that box through UpdateHitArea. Awake makes the container that the other
 * steps rely on and registers the panel with the stage; OnDestroy undoes both.
 */
#include "ui/toolkit/ui_panel.h"

#include <stdexcept>

#include "platform/engine/log.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/hit_test.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {

// The Raycast touch area: the component's rectangle in the container's space.
class PanelHitBox final : public IHitTest {
 public:
  bool HitTest(float, float, float x, float y) const override { return rect.Contains({x, y}); }

  // Written by UpdateHitArea alone, so it is valid once a component has been adopted.
  engine::Rect rect;
  // The component whose moves and resizes the box follows, with its handler handles.
  std::weak_ptr<GComponent> followed;
  int positionHandle = 0;
  int sizeHandle = 0;
};

UIPanel::UIPanel() = default;
UIPanel::~UIPanel() = default;

void UIPanel::Awake() {
  container_ = std::make_shared<Container>(gameObject());
  container_->renderMode = RenderMode::ScreenSpaceOverlay;
  // Needs container_, so it follows the container's creation. It also picks up a mode that was
  // stored before Awake.
  ApplyHitTestMode();
  Stage::inst().AddPanel(this);
  HandleScreenSizeChanged();
}

void UIPanel::Start() {
  // created_ is tested besides ui_, so a panel whose component was already made, or tried through
  // createComponent, does not make another here.
  if (!created_ && !ui_ && !packageName.empty() && !componentName.empty()) CreateUI();
}

void UIPanel::OnDestroy() {
  if (Stage::hasInstance()) Stage::inst().RemovePanel(this);
  // The engine is destroying this object's tree, the component's engine objects included.
  const DisplayObject::ExternalTeardown teardown;
  // The component goes before the container that shows it, and both within the lifetime of
  // teardown.
  if (ui_) ui_->Dispose();
  ui_.reset();
  container_->Dispose();
}

void UIPanel::CreateUI() {
  // When the package has no such item the result is null, and SetUI then disposes the held
  // component and shows nothing.
  SetUI(std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject(packageName, componentName)));
}

void UIPanel::SetUI(const std::shared_ptr<GComponent>& component) {
  // Without this, setting the held component again would dispose it and then show it.
  if (ui_ == component) return;
  if (ui_) ui_->Dispose();
  ui_ = component;
  if (!ui_) return;
  created_ = true;
  Adopt(*ui_);
  container_->AddChildAt(ui_->sharedDisplayObject(), 0);
  // Comes after Adopt because FitSize replaces the x, y and size of the component.
  HandleScreenSizeChanged();
}

void UIPanel::updateComponent(const std::string& packName, const std::string& compName,
                              const std::shared_ptr<GComponent>& obj) {
  packageName = packName;
  componentName = compName;
  // The UI root hands over the component it shows; disposing it would show a dead object.
  if (ui_ && ui_ != obj) ui_->Dispose();
  ui_ = obj;
  if (!ui_) return;
  created_ = true;
  Adopt(*ui_);
}

void UIPanel::addDisplayObj(const std::shared_ptr<DisplayObject>& obj) {
  if (obj) container_->AddChildAt(obj, 0);
}

std::shared_ptr<GComponent> UIPanel::createComponent(const std::string& packName,
                                                     const std::string& compName,
                                                     const onCreateComponent& dele) {
  // Returns before anything is touched: the held component and the recorded names stay.
  if (packName.empty() || compName.empty()) return nullptr;
  if (ui_) ui_->Dispose();
  ui_.reset();
  packageName = packName;
  componentName = compName;
  // Set before the outcome is known, so after a failed attempt Start does not try again.
  created_ = true;
  // Kept as a GObject first, to tell an item that was not made (null) from one that is not a
  // component.
  const std::shared_ptr<GObject> made = UIPackage::CreateObject(packName, compName);
  std::shared_ptr<GComponent> component = std::dynamic_pointer_cast<GComponent>(made);
  if (made && !component) {
    // Nobody else holds it: its engine objects would stay behind.
    made->Dispose();
    throw std::invalid_argument("UIPanel.createComponent: " + packName + "/" + compName +
                                " is not a component");
  }
  if (!component) {
    engine::Debug::LogError("Create " + packName + "/" + compName + " failed!");
    return nullptr;
  }
  ui_ = component;
  Adopt(*component);
  if (dele) dele(component.get());
  container_->AddChildAt(component->sharedDisplayObject(), 0);
  HandleScreenSizeChanged();
  return ui_;
}

void UIPanel::Adopt(GComponent& component) {
  component.SetPosition(position.x, position.y, position.z);
  // A single zero axis is enough to skip the scale: {2, 0} leaves both axes of the component as
  // they were.
  if (scale.x != 0 && scale.y != 0) component.SetScale(scale.x, scale.y);
  component.SetRotationX(rotation.x);
  component.SetRotationY(rotation.y);
  component.SetRotation(rotation.z);
  if (!hitBox_) return;
  const std::shared_ptr<GComponent> followed = hitBox_->followed.lock();
  // Adopting the same component again must not add a second pair of handlers; a different one
  // first loses the handlers on its predecessor.
  if (followed.get() != &component) {
    if (followed) {
      followed->onPositionChanged.Remove(hitBox_->positionHandle);
      followed->onSizeChanged.Remove(hitBox_->sizeHandle);
    }
    hitBox_->followed = std::static_pointer_cast<GComponent>(component.shared_from_this());
    // The component can be held elsewhere and outlive the panel, so the handlers keep a Ref and do
    // nothing once the panel is gone.
    engine::Ref<UIPanel> self(this);
    const auto update = [self](EventContext*) {
      if (UIPanel* panel = self.get()) panel->UpdateHitArea();
    };
    hitBox_->positionHandle = component.onPositionChanged.Add(update);
    hitBox_->sizeHandle = component.onSizeChanged.Add(update);
  }
  // Runs also when no handler was added, since the scale set above has no handler of its own.
  UpdateHitArea();
}

void UIPanel::UpdateHitArea() {
  if (!hitBox_) return;
  const std::shared_ptr<GComponent> followed = hitBox_->followed.lock();
  // A component that the panel no longer holds must not move the box.
  if (!followed || followed != ui_) return;
  // For a 40 x 30 component at 10, 20 with scale 2 the box is {10, 20, 80, 60}, and the container
  // becomes 90 x 80.
  hitBox_->rect = {followed->x(), followed->y(), followed->width() * followed->scaleX(),
                   followed->height() * followed->scaleY()};
  // The container is hit only inside its own rectangle: let it reach the box's far corner.
  container_->SetSize(hitBox_->rect.x + hitBox_->rect.width,
                      hitBox_->rect.y + hitBox_->rect.height);
}

void UIPanel::SetHitTestMode(HitTestMode value) {
  hitTestMode = value;
  // Before Awake there is no container; the stored mode is applied there.
  if (container_) ApplyHitTestMode();
}

void UIPanel::ApplyHitTestMode() {
  if (hitTestMode == HitTestMode::Raycast) {
    if (hitBox_) return;
    hitBox_ = std::make_shared<PanelHitBox>();
    container_->hitArea = hitBox_;
    // Going through Adopt attaches the handlers to the component already held, and also gives it
    // the panel's placement again.
    if (ui_) Adopt(*ui_);
    return;
  }
  if (!hitBox_) return;
  if (const std::shared_ptr<GComponent> followed = hitBox_->followed.lock()) {
    followed->onPositionChanged.Remove(hitBox_->positionHandle);
    followed->onSizeChanged.Remove(hitBox_->sizeHandle);
  }
  container_->hitArea = nullptr;
  // Takes back the size that UpdateHitArea gave the container.
  container_->SetSize(0, 0);
  hitBox_.reset();
}

// Call it after Awake, since it writes to the container.
void UIPanel::SetSortingOrder(int value, bool apply) {
  sortingOrder_ = value;
  container_->sortingOrder = value;
  Stage& stage = Stage::inst();
  if (apply) {
    stage.SortPanels();
  } else {
    stage.MarkPanelsDirty();
  }
}

void UIPanel::HandleScreenSizeChanged() {
  container_->SetScale(UIContentScaler::scaleFactor, UIContentScaler::scaleFactor);
  if (ui_ && fitScreen == FitScreen::FitSize) {
    ui_->SetXY(0, 0);
    // The root is measured in scaled units: a 1000 x 600 screen at factor 2 gives 500 x 300, which
    // the container's scale brings back to the full screen.
    const GRoot& root = GRoot::inst();
    ui_->SetSize(root.width(), root.height());
  }
}

}  // namespace Loomkit

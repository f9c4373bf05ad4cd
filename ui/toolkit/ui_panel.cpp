#include "ui/toolkit/ui_panel.h"

#include "ui/toolkit/g_root.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {

void UIPanel::Awake() {
  container_ = std::make_shared<Container>(gameObject());
  container_->renderMode = RenderMode::ScreenSpaceOverlay;
  Stage::inst().AddPanel(this);
  HandleScreenSizeChanged();
}

void UIPanel::Start() {
  if (!ui_ && !packageName.empty() && !componentName.empty()) CreateUI();
}

void UIPanel::OnDestroy() {
  if (Stage::hasInstance()) Stage::inst().RemovePanel(this);
  // The engine is destroying this object's tree, the component's engine objects included.
  const DisplayObject::ExternalTeardown teardown;
  if (ui_) ui_->Dispose();
  ui_.reset();
  container_->Dispose();
}

void UIPanel::CreateUI() {
  SetUI(std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject(packageName, componentName)));
}

void UIPanel::SetUI(const std::shared_ptr<GComponent>& component) {
  if (ui_ == component) return;
  if (ui_) ui_->Dispose();
  ui_ = component;
  if (!ui_) return;
  container_->AddChildAt(ui_->sharedDisplayObject(), 0);
  HandleScreenSizeChanged();
}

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
    const GRoot& root = GRoot::inst();
    ui_->SetSize(root.width(), root.height());
  }
}

}  // namespace Loomkit

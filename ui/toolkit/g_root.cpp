/*
 * Sizes the UI root from the stage and the content scale factor, and shows or hides windows as its
 * children. Changing an inset runs ApplyContentScaleFactor, which sets the size and scale anew.
 */
#include "ui/toolkit/g_root.h"

#include <cmath>

#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/window.h"

namespace Loomkit {

GRoot::GRoot() {
  compType = CompType::Root;
  SetOpaque(false);
}

GRoot& GRoot::inst() {
  return *Stage::inst().root();
}

const std::shared_ptr<GRoot>& GRoot::sharedInst() {
  return Stage::inst().sharedRoot();
}

void GRoot::ApplyContentScaleFactor() {
  const Stage& stage = Stage::inst();
  const float factor = UIContentScaler::scaleFactor;
  // A 1001 pixel wide stage at factor 2 with a left offset of 10 gives 500.5 - 20 = 480.5, rounded
  // up to 481.
  SetSize(std::ceil(static_cast<float>(stage.stageWidth()) / factor - 2 * leftOffset_),
          std::ceil(static_cast<float>(stage.stageHeight()) / factor - 2 * topOffset()));
  SetScale(factor, factor);
}

float GRoot::topOffset() const {
  return physicalTopOffset_ / UIContentScaler::scaleFactor;
}

void GRoot::SetLeftOffset(float value) {
  if (value == leftOffset_) return;
  leftOffset_ = value;
  ApplyContentScaleFactor();
}

void GRoot::SetPhysicalTopOffset(float value) {
  if (value == physicalTopOffset_) return;
  physicalTopOffset_ = value;
  if (UIContentScaler* scaler = UIContentScaler::instance.get()) {
    // The scaler gets the inset first, since its ApplyChange may change the factor the root reads
    // afterwards.
    scaler->physicalTopOffset = value;
    scaler->ApplyChange();
  }
  ApplyContentScaleFactor();
}

void GRoot::ShowWindow(const std::shared_ptr<Window>& window) {
  if (window) AddChild(window);
}

void GRoot::HideWindow(Window* window) {
  if (window && window->parent() == this) RemoveChild(window);
}

}  // namespace Loomkit

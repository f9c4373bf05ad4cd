/*
 * Turns the screen size, the insets and the design resolution into the shared scale factor, then
 * has the root apply it. Awake and OnDestroy keep track of the live scaler, while ApplyChange
 * computes and writes its results to statics, so the last scaler to run it decides for the whole
 * UI.
 */
#include "ui/toolkit/ui_content_scaler.h"

#include <algorithm>

#include "platform/engine/screen.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/stage.h"

namespace Loomkit {

void UIContentScaler::Awake() {
  instance = this;
}

void UIContentScaler::OnDestroy() {
  // An older scaler destroyed after a newer one took over must leave the newer one registered.
  if (instance.get() == this) instance = nullptr;
}

void UIContentScaler::ApplyChange() {
  const float screenWidth = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height()) - 2 * physicalTopOffset;
  float factor = constantScaleFactor;
  if (scaleMode == ScaleMode::ScaleWithScreenSize) factor = scaleFactor;
  // Insets that leave no height keep the last factor and adapterScale.
  if (scaleMode == ScaleMode::ScaleWithScreenSize && designResolutionX != 0 &&
      designResolutionY != 0 && height > 0) {
    float designX = static_cast<float>(designResolutionX);
    float designY = static_cast<float>(designResolutionY);
    // A portrait design on a landscape screen (or the reverse) is matched turned.
    if ((screenWidth > height) != (designX > designY) && screenWidth != height) {
      std::swap(designX, designY);
    }
    const float byWidth = screenWidth / designX;
    const float byHeight = height / designY;
    switch (screenMatchMode) {
      case ScreenMatchMode::MatchWidth:
        factor = byWidth;
        break;
      case ScreenMatchMode::MatchHeight:
        factor = byHeight;
        break;
      case ScreenMatchMode::MatchWidthOrHeight:
        factor = std::min(byWidth, byHeight);
        break;
    }
    const engine::Camera* camera = Stage::hasInstance() ? Stage::inst().camera() : nullptr;
    const float cameraSize = camera ? camera->orthographicSize() : Stage::kDefaultCameraSize;
    // Worked out before the cap: camera size 5, factor 20 and height 720 give 200 / 720, although
    // scaleFactor ends at 10.
    adapterScale = 2 * cameraSize * factor / height;
  }
  scaleFactor = std::min(factor, kMaxScaleFactor);
  // The factor is stored before this call because the root reads it from the static.
  if (Stage::hasInstance()) GRoot::inst().ApplyContentScaleFactor();
}

}  // namespace Loomkit

#pragma once

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace Loomkit {

// Scales the UI to the screen: a constant factor, or the design resolution fitted to the
// screen (by width, by height, or the smaller of the two), the design turned to the screen's
// orientation first. Fitting works with the screen height less the top and bottom insets
// (physicalTopOffset each) and also gives adapterScale, the world height the stage camera shows
// over the fitted height, times the factor. The factor is capped at kMaxScaleFactor afterwards.
// The live scaler is the last one added; the stage asks it again when the screen changes size.
// Main thread only.
class UIContentScaler final : public engine::Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, MatchWidth = 1, MatchHeight = 2 };

  static constexpr float kMaxScaleFactor = 10;

  static inline float scaleFactor = 1;
  // Uncapped; kept by the other modes (0 until first computed).
  static inline float adapterScale = 0;
  static inline engine::Ref<UIContentScaler> instance;

  ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  int designResolutionX = 0;
  int designResolutionY = 0;
  float constantScaleFactor = 1;
  // Screen pixels lost at the top (and as many at the bottom), as the root last set them.
  float physicalTopOffset = 0;

  void Awake() override;
  void OnDestroy() override;
  // Works out the factor for the current screen, then sizes the root to it.
  void ApplyChange();
};

}  // namespace Loomkit

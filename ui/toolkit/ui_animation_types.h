#pragma once

#include <functional>

namespace Loomkit {

// The kind of a show animation: a slide in from one side (the BackOut kinds overshoot their
// place before settling), a fade in, or a free move to a target (a tween).
enum class AnimOrientation {
  Horizontal = 0,
  Vertical = 1,
  HorizontalBackOut = 2,
  VerticalBackOut = 3,
  Alpha = 4,
  FreeTrans = 5,
};

// How a list staggers its items: each row, each column, or each cell on its own.
enum class AnimUnitType { None = 0, Row = 1, Column = 2, Cell = 3 };

// Show animations last kShowAnimationDuration / ratio, objects kShowAnimationStagger x delay
// apart, stepped every kShowAnimationStep (seconds).
inline constexpr float kShowAnimationDuration = 0.2f;
inline constexpr float kShowAnimationStagger = 0.03f;
inline constexpr float kShowAnimationStep = 0.016f;

// Called when a tween has ended for every object.
using PlayCompleteCallback = std::function<void()>;

}  // namespace Loomkit

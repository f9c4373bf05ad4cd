#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/sprite.h"

namespace engine {

// The engine's own screen-space UI, as far as the loading screen uses it: graphics that only
// keep what they are given (nothing is drawn). Main thread only.
class UIBehaviour : public Behaviour {};

// A UI element drawn in one colour.
class Graphic : public UIBehaviour {
 public:
  Color color{1, 1, 1, 1};
};

// A graphic that a UI mask may clip.
class MaskableGraphic : public Graphic {
 public:
  bool maskable = true;
};

// A sprite on the UI. A filled image shows the part `fillAmount` (0 to 1) of it along its fill
// method: horizontally from the left by default. Fields only, so template copies keep them.
class Image final : public MaskableGraphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
  };

  Ref<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
};

// A line of text on the UI.
class Text final : public MaskableGraphic {
 public:
  std::string text;
  int fontSize = 14;
};

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// A behaviour that draws with the immediate-mode GUI: its OnGUI runs once per frame in the GUI
// pass, after the late-frame hooks (and so after the cameras rendered), while it is alive,
// enabled and on an active object. It joins the pass when it wakes.
class GuiBehaviour : public Behaviour {
 public:
  void Awake() final;
  virtual void OnGUI() = 0;
};

// The immediate-mode on-screen GUI, headless: nothing is drawn, but each pass records the
// buttons drawn, and clicks injected by position since the last pass press the buttons under
// them. GUI units run from the top-left of the screen. Main thread only.
class GUI {
 public:
  struct DrawnButton {
    Rect rect;
    std::string label;
  };

  // True when a click of this pass lies inside rect.
  static bool Button(const Rect& rect, const std::string& label);
  // Seen by the next pass.
  static void InjectClick(Vector2 position);
  static const std::vector<DrawnButton>& drawnButtons();

  // The engine runs the pass; a failing OnGUI is logged and the pass goes on.
  static void RunPass();
  static void Reset();

 private:
  friend class GuiBehaviour;
  static void Join(GuiBehaviour* behaviour);
};

}  // namespace engine

#pragma once

#include <array>
#include <vector>

#include "platform/engine/math.h"

// Touches and the mouse as injected by tests and the player. The device is sampled once per
// frame: what SetTouches and SetMouse inject becomes visible at the next BeginFrame, which the
// engine calls at the start of each frame, so a press reads as "down" in exactly one frame.
// Process-wide; main thread only.
namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

class Input {
 public:
  static constexpr int kMouseButtonCount = 3;

  static int touchCount();
  // An index outside [0, touchCount()) gives a default Touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool touchSupported();
  static void SetTouchSupported(bool supported);
  // When off, only the first injected touch is reported.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // Screen pixels, z always 0. Buttons: 0 left, 1 right, 2 middle; others read as not pressed.
  static Vector3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // The touches and mouse state to report from the next frame on; they stay until replaced.
  static void SetTouches(std::vector<Touch> touches);
  static void SetMouse(Vector3 position, const std::vector<int>& buttonsHeld = {});

  static void BeginFrame();
  static void Reset();
};

}  // namespace engine

/*
 * Keeps input as two samples: the setters write the injected one, the getters read the frame one,
 * and BeginFrame copies the first over the second. The buttons of the outgoing frame are kept
 * aside, and comparing them with the new ones gives the down and up edges. Everything lives in one
 * static InputState without a lock.
 */
#include "platform/engine/input.h"

#include <utility>

namespace engine {
namespace {

using MouseButtons = std::array<bool, Input::kMouseButtonCount>;

struct DeviceSample {
  std::vector<Touch> touches;
  Vector3 mousePosition;
  MouseButtons buttons{};
};

struct InputState {
  DeviceSample injected;
  DeviceSample frame;
  MouseButtons previousButtons{};
  bool touchSupported = true;
  bool multiTouchEnabled = true;
};

InputState& state() {
  static InputState instance;
  return instance;
}

bool validButton(int button) {
  return button >= 0 && button < Input::kMouseButtonCount;
}

}  // namespace

int Input::touchCount() {
  return static_cast<int>(state().frame.touches.size());
}

Touch Input::GetTouch(int index) {
  const auto& frameTouches = state().frame.touches;
  if (index < 0 || index >= static_cast<int>(frameTouches.size())) return Touch{};
  return frameTouches[static_cast<std::size_t>(index)];
}

// Refers to the live frame sample, so the next BeginFrame or Reset changes the contents under a
// caller that kept the reference.
const std::vector<Touch>& Input::touches() {
  return state().frame.touches;
}
bool Input::touchSupported() {
  return state().touchSupported;
}
void Input::SetTouchSupported(bool supported) {
  state().touchSupported = supported;
}
bool Input::multiTouchEnabled() {
  return state().multiTouchEnabled;
}
void Input::SetMultiTouchEnabled(bool enabled) {
  state().multiTouchEnabled = enabled;
}

Vector3 Input::mousePosition() {
  return state().frame.mousePosition;
}

bool Input::GetMouseButton(int button) {
  return validButton(button) && state().frame.buttons[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) {
  if (!validButton(button)) return false;
  auto index = static_cast<std::size_t>(button);
  // Pressed now but not one frame ago: a button held for three frames is "down" only in the first.
  return state().frame.buttons[index] && !state().previousButtons[index];
}

bool Input::GetMouseButtonUp(int button) {
  if (!validButton(button)) return false;
  auto index = static_cast<std::size_t>(button);
  return !state().frame.buttons[index] && state().previousButtons[index];
}

void Input::SetTouches(std::vector<Touch> touches) {
  state().injected.touches = std::move(touches);
}

void Input::SetMouse(Vector3 position, const std::vector<int>& buttonsHeld) {
  auto& injected = state().injected;
  injected.mousePosition = {position.x, position.y, 0};
  // Cleared first, so a button missing from the new list counts as released.
  injected.buttons = {};
  for (int button : buttonsHeld) {
    if (validButton(button)) injected.buttons[static_cast<std::size_t>(button)] = true;
  }
}

void Input::BeginFrame() {
  auto& input = state();
  // Must come before the frame is overwritten; the other way round both sets would be equal and no
  // edge would ever show.
  input.previousButtons = input.frame.buttons;
  input.frame = input.injected;
  // Trims only the frame's copy. The injected touches stay whole and reappear at the next
  // BeginFrame after multi-touch is switched on again.
  if (!input.multiTouchEnabled && input.frame.touches.size() > 1) input.frame.touches.resize(1);
}

void Input::Reset() {
  state() = InputState{};
}

}  // namespace engine

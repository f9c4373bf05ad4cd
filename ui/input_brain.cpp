/*
 * Steps a small state machine on each Update, from the first touch or the left mouse button, and
 * raises events as it changes. A press goes from Up to Down, a large enough step turns it Moving,
 * and lifting or leaving the screen returns it to Up. A click is raised just before the up event.
 */
#include "ui/input_brain.h"

#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "ui/toolkit/stage.h"

namespace Mox::Dravel {
namespace {

float Now() {
  return static_cast<float>(engine::Time::time());
}

engine::Vector3 OnPlane(engine::Vector2 position) {
  return {position.x, position.y, 0};
}

}  // namespace

void InputBrain::Clear() {
  _clickEvent.Clear();
  _downEvent.Clear();
  _upEvent.Clear();
  _moveEvent.Clear();
}

void InputBrain::Update() {
  if (_inputState == InputState::Locked) return;
  if (engine::Input::touchSupported()) {
    TouchStep();
  } else {
    MouseStep();
  }
}

bool InputBrain::IsPositionInScreen(engine::Vector2 position) {
  return position.x >= 0 && position.x <= static_cast<float>(engine::Screen::width()) &&
         position.y >= 0 && position.y <= static_cast<float>(engine::Screen::height());
}

void InputBrain::Press(engine::Vector3 position) {
  _isOnUI = Loomkit::Stage::isTouchOnUI();
  // Set before the event, so the lock of a down listener that calls Lock is not overwritten.
  _inputState = InputState::Down;
  _downPosition = position;
  _downEvent.Invoke(position, _isOnUI);
  _clickValidTime = Now() + ClickValidDuration;
}

void InputBrain::Release() {
  _inputState = InputState::Up;
  _upEvent.Invoke(_downPosition, _isOnUI);
}

void InputBrain::Follow(engine::Vector3 position, float moveOffset, int touchCount) {
  if (_inputState == InputState::Locked) return;
  _lastDownPosition = _downPosition;
  _downPosition = position;
  if (_inputState == InputState::Down) {
    // Measured from the previous step, not from the press: with offset 16, steps of 10 stay Down
    // however far they add up.
    if (engine::Vector3::Distance(_downPosition, _lastDownPosition) > moveOffset) {
      _inputState = InputState::Moving;
    }
  } else if (_downPosition != _lastDownPosition) {
    _isOnUI = Loomkit::Stage::isTouchOnUI();
    _moveEvent.Invoke(position, _isOnUI, touchCount);
  }
}

void InputBrain::TouchStep() {
  const int touchCount = engine::Input::touchCount();
  if (touchCount > 0) {
    const engine::Vector2 p = engine::Input::GetTouch(0).position;
    if (!IsPositionInScreen(p)) {
      // Counts as lifting, but without a click; coming back while still held is a new press.
      if (Pressed()) Release();
      return;
    }
    const engine::Vector3 position = OnPlane(p);
    if (_inputState == InputState::Up) {
      // A tap lifted on the next frame has no Follow in between, so the distance test for its
      // click needs this start value.
      _lastDownPosition = position;
      Press(position);
    } else {
      Follow(position, ValidTouchOffset, touchCount);
    }
    return;
  }
  if (!Pressed()) return;
  // No touch is left to read, so the last two steps stand in for the release point.
  if (Now() <= _clickValidTime &&
      engine::Vector3::Distance(_downPosition, _lastDownPosition) <= ValidTouchOffset) {
    _clickEvent.Invoke(_downPosition, _isOnUI);
  }
  Release();
}

void InputBrain::MouseStep() {
  const engine::Vector3 position = engine::Input::mousePosition();
  if (engine::Input::GetMouseButton(0)) {
    if (!IsPositionInScreen({position.x, position.y})) {
      if (Pressed()) Release();
      return;
    }
    if (_inputState == InputState::Up) {
      Press(position);
    } else {
      Follow(position, ValidClickOffset, 1);
    }
    return;
  }
  if (!Pressed()) return;
  // Compared with the release point: held at 300 and let go at 302 is 2 pixels, above 1, so no
  // click.
  if (Now() <= _clickValidTime &&
      engine::Vector3::Distance(_downPosition, position) <= ValidClickOffset) {
    _clickEvent.Invoke(_downPosition, _isOnUI);
  }
  Release();
}

}  // namespace Mox::Dravel

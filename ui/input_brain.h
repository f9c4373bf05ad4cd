#pragma once

#include "core/mono_singleton.h"
#include "platform/engine/math.h"
#include "ui/multicast.h"

namespace Mox::Dravel {

// Turns the pointer into the scene's down, move, up and click events: the first touch where the
// device has touch, the left mouse button elsewhere. Lives on "PersistRoot" and steps itself each
// frame. Main thread only.
class InputBrain final : public MonoSingleton<InputBrain> {
 public:
  enum class InputState { Up = 0, Down = 1, Moving = 2, Locked = 3 };

  using PointerListener = Listener<const engine::Vector3&, bool>;
  using MoveListener = Listener<const engine::Vector3&, bool, int>;

  static constexpr float ClickValidDuration = 0.15f;
  static constexpr float ValidTouchOffset = 16;
  static constexpr float ValidClickOffset = 1;

  void AddClickListener(const PointerListener& f) { _clickEvent.Add(f); }
  void RemoveClickListener(const PointerListener& f) { _clickEvent.Remove(f); }
  void AddDownListener(const PointerListener& f) { _downEvent.Add(f); }
  void RemoveDownListener(const PointerListener& f) { _downEvent.Remove(f); }
  void AddUpListener(const PointerListener& f) { _upEvent.Add(f); }
  void RemoveUpListener(const PointerListener& f) { _upEvent.Remove(f); }
  void AddMoveListener(const MoveListener& f) { _moveEvent.Add(f); }
  void RemoveMoveListener(const MoveListener& f) { _moveEvent.Remove(f); }

  void Lock() { _inputState = InputState::Locked; }
  void Unlock() { _inputState = InputState::Up; }
  void Clear();

  InputState inputState() const { return _inputState; }

  void Update() override;

 private:
  static bool IsPositionInScreen(engine::Vector2 position);
  void TouchStep();
  void MouseStep();
  void Press(engine::Vector3 position);
  void Release();
  // A held pointer at `position` this step: Down turns Moving once it travels past moveOffset;
  // Moving reports each change of place. Locked ignores it.
  void Follow(engine::Vector3 position, float moveOffset, int touchCount);
  bool Pressed() const {
    return _inputState == InputState::Down || _inputState == InputState::Moving;
  }

  Multicast<const engine::Vector3&, bool> _clickEvent;
  Multicast<const engine::Vector3&, bool> _downEvent;
  Multicast<const engine::Vector3&, bool> _upEvent;
  Multicast<const engine::Vector3&, bool, int> _moveEvent;
  InputState _inputState = InputState::Up;
  engine::Vector3 _downPosition;
  engine::Vector3 _lastDownPosition;
  bool _isOnUI = false;
  float _clickValidTime = 0;
};

}  // namespace Mox::Dravel

#include "ui/ui_root.h"

#include "platform/engine/input.h"
#include "platform/reflect/convert.h"

namespace Mox::Dravel {

void UIRoot::InitBehaviourEventCallback(const lua::LuaTable& table) {
  if (!table) {
    _touchEvent = nullptr;
    onPackageChange = nullptr;
    return;
  }
  _touchEvent = reflect::FromValue<ActionVector2>(table.Get(kTouchEventKey));
  onPackageChange = reflect::FromValue<ActionString>(table.Get(kPackageChangeKey));
}

void UIRoot::ResetEnv() {
  _touchEvent = nullptr;
  onPackageChange = nullptr;
  _packageRefs.clear();
}

void UIRoot::checkScreenTouch() {
  if (engine::Input::touchCount() == 0 || !_touchEvent) return;
  const engine::Touch touch = engine::Input::GetTouch(0);
  if (touch.phase == engine::TouchPhase::Moved) return;
  // A copy: the script may replace its callback while it runs.
  const ActionVector2 callback = _touchEvent;
  callback(touch.position);
}

}  // namespace Mox::Dravel

#pragma once

#include <map>
#include <string>

#include "core/framework_delegates.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/lua/lua_table.h"

namespace Mox::Dravel {

// The UI root component: here only its package reference counts and the script touch report;
// layers, panels and services come with the UI layer's issue. Main thread only.
class UIRoot : public engine::Behaviour {
 public:
  static constexpr const char* kTouchEventKey = "__onTouchEvent__";
  static constexpr const char* kPackageChangeKey = "__onPackageChange__";

  // The live root; reads as none when none was created or it was destroyed.
  static inline engine::Ref<UIRoot> instance;

  void Awake() override { instance = this; }

  void AddPackageRef(const std::string& packageName) { ++_packageRefs[packageName]; }
  // 0 for a package never counted.
  int packageRefCount(const std::string& packageName) const {
    auto found = _packageRefs.find(packageName);
    return found == _packageRefs.end() ? 0 : found->second;
  }

  // The touch callback and onPackageChange from the table's functions (none where missing);
  // without a table both are cleared. The table itself is not kept.
  void InitBehaviourEventCallback(const lua::LuaTable& table);
  // Each frame: a touch that is down and not moving reports its screen position to the touch
  // callback.
  void checkScreenTouch();
  // The restart's tear-down: the script callbacks and the package counts of the old scripts go.
  void ResetEnv();

  // Stored for the scripts; host code never calls it.
  ActionString onPackageChange;

 private:
  std::map<std::string, int> _packageRefs;
  ActionVector2 _touchEvent;
};

}  // namespace Mox::Dravel

#pragma once

#include <map>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace Mox::Dravel {

// The UI root component: here only its package reference counts; layers, panels and services
// come with the UI layer's issue. Main thread only.
class UIRoot : public engine::Behaviour {
 public:
  // The live root; reads as none when none was created or it was destroyed.
  static inline engine::Ref<UIRoot> instance;

  void Awake() override { instance = this; }

  void AddPackageRef(const std::string& packageName) { ++_packageRefs[packageName]; }
  // 0 for a package never counted.
  int packageRefCount(const std::string& packageName) const {
    auto found = _packageRefs.find(packageName);
    return found == _packageRefs.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, int> _packageRefs;
};

}  // namespace Mox::Dravel

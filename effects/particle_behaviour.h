#pragma once

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/display_object.h"

namespace Vexel {

// Keeps particles hosted inside a UI object sorted with it: registered with the UI root while
// it lives, which runs InternalUpdate after each UI stage update. Main thread only.
class ParticleBehaviour : public engine::Behaviour {
 public:
  engine::Ref<engine::SortingGroup> sortingGroup;
  engine::Ref<Loomkit::DisplayObjectInfo> displayObjectInfo;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InternalUpdate() { HandleSort(); }
  // The target's sorting group takes the sorting order of the first mesh renderer in its
  // hierarchy (active ones, the target first).
  void HandleSort();
};

}  // namespace Vexel

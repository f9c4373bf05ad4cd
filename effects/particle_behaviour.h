#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/display_object.h"

namespace Vexel {

// Keeps particles hosted inside a UI object sorted with it: registered with the UI root while
// it lives, which runs InternalUpdate after each UI stage update. Main thread only.
class ParticleBehaviour : public engine::Behaviour {
 public:
  // Take each particle renderer's shared material rather than its own copy.
  bool shareMaterialBool = false;
  engine::Ref<engine::SortingGroup> sortingGroup;
  engine::Ref<Loomkit::DisplayObjectInfo> displayObjectInfo;
  // Particle materials kept in the UI's clipping and stencil state; duplicates allowed.
  std::vector<engine::Ref<engine::Material>> materials;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InternalUpdate() { HandleSort(); }
  // Tracks the renderer's shared material, or its own copy, when both are alive.
  void addMaterial(engine::Renderer* renderer);
  // Forgets the first occurrence.
  void removeMaterial(engine::Material* material);
  // The target's sorting group takes the sorting order of the first mesh renderer in its
  // hierarchy (active ones, the target first).
  void HandleSort();
};

}  // namespace Vexel

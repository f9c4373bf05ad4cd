#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/display_object.h"

namespace Vexel {

// Keeps particles hosted inside a UI object sorted, clipped and masked like it: registered with
// the UI root while it lives, which runs InternalUpdate after each UI stage update. Each pass
// copies the UI renderer's sorting order onto the sorting group, and the clip box, soft clipping
// and stencil values of the UI material onto the tracked particle materials (property blocks on
// the tracked renderers outside play mode). Main thread only.
class ParticleBehaviour : public engine::Behaviour {
 public:
  static constexpr const char* kClipBox = "_ClipBox";
  static constexpr const char* kClipSoftness = "_ClipSoftness";
  static constexpr const char* kClipped = "CLIPPED";
  static constexpr const char* kSoftClipped = "SOFT_CLIPPED";
  static constexpr const char* kStencil = "_Stencil";
  static constexpr const char* kStencilComp = "_StencilComp";
  static constexpr const char* kStencilOp = "_StencilOp";
  static constexpr const char* kStencilReadMask = "_StencilReadMask";

  // Take each particle renderer's shared material rather than its own copy.
  bool shareMaterialBool = false;
  engine::Ref<engine::SortingGroup> sortingGroup;
  engine::Ref<Loomkit::DisplayObjectInfo> displayObjectInfo;
  // Particle materials kept in the UI's clipping and stencil state; duplicates allowed.
  std::vector<engine::Ref<engine::Material>> materials;
  // The UI object's material, taken at each pass.
  engine::Ref<engine::Material> ownerMaterial;
  // Particle renderers given property blocks outside play mode.
  std::vector<engine::Ref<engine::Renderer>> renderers;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InternalUpdate();
  // Tracks the renderer's shared material, or its own copy, when both are alive.
  void addMaterial(engine::Renderer* renderer);
  void addRenderer(engine::Renderer* renderer);
  // Forget the first occurrence.
  void removeMaterial(engine::Material* material);
  void removeRenderer(engine::Renderer* renderer);
  void clearMaterial() { materials.clear(); }
  void clearRenderer() { renderers.clear(); }
  // The target's sorting group takes the sorting order of the first mesh renderer in its
  // hierarchy (active ones, the target first).
  void HandleSort();
  // Onto the tracked materials. Keywords are only enabled here, never disabled, while the owner
  // material has a clip box; without one both are disabled.
  void HandleMaterial();
  // The same values through a property block per tracked renderer, the keywords on the
  // renderers' shared materials.
  void HandleRenderer();

 private:
  // What the UI material says about clipping and masking.
  struct OwnerState {
    bool hasClipBox = false;
    bool clipped = false;
    bool soft = false;
    engine::Vector4 clipBox;
    engine::Vector4 softness;
    float stencil = 0, stencilComp = 0, stencilOp = 0, stencilReadMask = 0;
  };

  // The first renderer in the target's hierarchy and its shared material, when both are alive.
  engine::Material* FindOwnerMaterial();
  static OwnerState ReadOwner(const engine::Material& owner);
};

}  // namespace Vexel

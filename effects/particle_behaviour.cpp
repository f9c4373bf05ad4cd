/*
 * Copies sorting, clipping and stencil state from a UI object's renderer to the particles tracked
 * beneath it. InternalUpdate drives this: it sorts first, then reads the owner material into an
 * OwnerState and writes that to the tracked materials in play mode, or to the tracked renderers
 * outside it. The add methods fill the two lists those passes walk, so a caller has to fill the
 * one that matches the current mode. Entries whose object is gone stay in the lists and are
 * skipped.
 */
#include "effects/particle_behaviour.h"

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material_property_block.h"
#include "ui/ui_root.h"

namespace Vexel {
namespace {

template <class T>
void RemoveFirst(std::vector<engine::Ref<T>>& list, T* item) {
  // A null item removes nothing, so entries whose object is gone are not dropped by passing null.
  if (item == nullptr) return;
  const engine::Ref<T> wanted(item);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == wanted) {
      // The erase invalidates the iterator, so the loop must end here.
      list.erase(it);
      return;
    }
  }
}

}  // namespace

void ParticleBehaviour::Awake() {
  if (Mox::Dravel::UIRoot* root = Mox::Dravel::UIRoot::instance.get()) {
    root->AddParticleBehaviour(this);
  }
}

void ParticleBehaviour::Start() {
  sortingGroup = gameObject()->GetComponent<engine::SortingGroup>();
  displayObjectInfo = gameObject()->GetComponent<Loomkit::DisplayObjectInfo>();
}

void ParticleBehaviour::OnDestroy() {
  // The root is looked up again rather than kept from Awake, since it may already be gone by now.
  if (Mox::Dravel::UIRoot* root = Mox::Dravel::UIRoot::instance.get()) {
    root->RemoveParticleBehaviour(this);
  }
}

void ParticleBehaviour::InternalUpdate() {
  HandleSort();
  if (engine::Application::isPlaying()) {
    HandleMaterial();
  } else {
    HandleRenderer();
  }
}

void ParticleBehaviour::addMaterial(engine::Renderer* renderer) {
  if (!engine::Alive(renderer)) return;
  // The flag is read only at this moment, so set it before adding; changing it later does not
  // affect materials already tracked. A renderer's own copy keeps clip changes away from other
  // users of the same material.
  engine::Material* material =
      shareMaterialBool ? renderer->sharedMaterial() : renderer->material();
  if (engine::Alive(material)) materials.emplace_back(material);
}

void ParticleBehaviour::addRenderer(engine::Renderer* renderer) {
  renderers.emplace_back(renderer);
}

void ParticleBehaviour::removeMaterial(engine::Material* material) {
  RemoveFirst(materials, material);
}

void ParticleBehaviour::removeRenderer(engine::Renderer* renderer) {
  RemoveFirst(renderers, renderer);
}

void ParticleBehaviour::HandleSort() {
  // Whatever Start did not find is looked up again on each pass, so components added later are
  // still picked up. Without either one, the sorting order is left alone.
  if (!displayObjectInfo)
    displayObjectInfo = gameObject()->GetComponent<Loomkit::DisplayObjectInfo>();
  if (!displayObjectInfo) return;
  if (!sortingGroup) sortingGroup = gameObject()->GetComponent<engine::SortingGroup>();
  if (!sortingGroup) return;
  if (auto* mesh = gameObject()->GetComponentInChildren<engine::MeshRenderer>()) {
    sortingGroup->SetSortingOrder(mesh->sortingOrder());
  }
}

engine::Material* ParticleBehaviour::FindOwnerMaterial() {
  auto* renderer = gameObject()->GetComponentInChildren<engine::Renderer>();
  // ownerMaterial keeps its previous value when there is no renderer; callers go by the returned
  // null and skip the pass.
  if (renderer == nullptr) return nullptr;
  ownerMaterial = renderer->sharedMaterial();
  return ownerMaterial.get();
}

ParticleBehaviour::OwnerState ParticleBehaviour::ReadOwner(const engine::Material& owner) {
  OwnerState state;
  state.hasClipBox = owner.HasProperty(kClipBox);
  // The defaults are enough here, because callers test hasClipBox before using any other field.
  if (!state.hasClipBox) return state;
  state.clipped = owner.IsKeywordEnabled(kClipped);
  if (state.clipped) state.clipBox = owner.GetVector(kClipBox);
  state.soft = owner.IsKeywordEnabled(kSoftClipped);
  // Both keywords may be on at once. With neither on, clipBox stays at its default, and callers
  // write it only under one of the two flags.
  if (state.soft) {
    state.clipBox = owner.GetVector(kClipBox);
    state.softness = owner.GetVector(kClipSoftness);
  }
  state.stencil = owner.GetFloat(kStencil);
  state.stencilComp = owner.GetFloat(kStencilComp);
  state.stencilOp = owner.GetFloat(kStencilOp);
  state.stencilReadMask = owner.GetFloat(kStencilReadMask);
  return state;
}

void ParticleBehaviour::HandleMaterial() {
  const engine::Material* owner = FindOwnerMaterial();
  if (owner == nullptr) return;
  const OwnerState state = ReadOwner(*owner);
  for (const engine::Ref<engine::Material>& tracked : materials) {
    engine::Material* material = tracked.get();
    if (material == nullptr) continue;
    // Only the keywords are turned off; vectors and stencil values written on earlier passes
    // remain on the material.
    if (!state.hasClipBox) {
      material->DisableKeyword(kClipped);
      material->DisableKeyword(kSoftClipped);
      continue;
    }
    if (state.clipped) {
      material->EnableKeyword(kClipped);
      material->SetVector(kClipBox, state.clipBox);
    }
    if (state.soft) {
      material->EnableKeyword(kSoftClipped);
      material->SetVector(kClipBox, state.clipBox);
      material->SetVector(kClipSoftness, state.softness);
    }
    // Stencil values follow the owner even when neither clipping keyword is on, as long as it has
    // a clip box property.
    material->SetFloat(kStencil, state.stencil);
    material->SetFloat(kStencilComp, state.stencilComp);
    material->SetFloat(kStencilOp, state.stencilOp);
    material->SetFloat(kStencilReadMask, state.stencilReadMask);
  }
}

void ParticleBehaviour::HandleRenderer() {
  const engine::Material* owner = FindOwnerMaterial();
  if (owner == nullptr) return;
  const OwnerState state = ReadOwner(*owner);
  for (const engine::Ref<engine::Renderer>& tracked : renderers) {
    engine::Renderer* renderer = tracked.get();
    if (renderer == nullptr) continue;
    engine::Material* shared = renderer->sharedMaterial();
    if (!state.hasClipBox) {
      if (shared != nullptr) {
        shared->DisableKeyword(kClipped);
        shared->DisableKeyword(kSoftClipped);
      }
      continue;
    }
    // A new block on each pass holds only the values read now, so no clip box from an earlier pass
    // is carried along in it.
    engine::MaterialPropertyBlock block;
    if (state.clipped) {
      // A property block carries values but no keywords, so the keyword has to go on the shared
      // material, where other renderers using it see it too. A renderer without a material still
      // gets its block.
      if (shared != nullptr) shared->EnableKeyword(kClipped);
      block.SetVector(kClipBox, state.clipBox);
    }
    if (state.soft) {
      if (shared != nullptr) shared->EnableKeyword(kSoftClipped);
      block.SetVector(kClipBox, state.clipBox);
      block.SetVector(kClipSoftness, state.softness);
    }
    block.SetFloat(kStencil, state.stencil);
    block.SetFloat(kStencilComp, state.stencilComp);
    block.SetFloat(kStencilOp, state.stencilOp);
    block.SetFloat(kStencilReadMask, state.stencilReadMask);
    renderer->SetPropertyBlock(block);
  }
}

}  // namespace Vexel

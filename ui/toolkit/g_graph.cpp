/*
 * Loads a particle template asynchronously and puts the instance in place of the graph's display
 * object. particlePath names the key whose reference the graph has to give back, so each path that
 * replaces or drops it goes through RemoveFromParticlePass first. An instance arrives frames
 * later, when the graph may have moved on, so the completion decides whether it is still wanted
 * before wrapping and registering it.
 */
#include "ui/toolkit/g_graph.h"

#include "assets/asset_manager.h"
#include "content_update/asset_packet_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/go_wrapper.h"
#include "ui/ui_root.h"

namespace Loomkit {

using Mox::Dravel::AssetManager;
using Mox::Dravel::UIRoot;

void GGraph::AddParticle(const std::string& particlePath,
                         const Mox::Dravel::AddParticleCallback& onComplete) {
  // Tested before anything changes: a refused request leaves the present particle and its key
  // alone.
  if (!Mox::Dravel::AssetPacketManager::Instance().hasResDownloaded(particlePath)) {
    if (onComplete) onComplete(nullptr, nullptr);
    return;
  }
  // Has to come before the assignment below, because the key is given back under the old path.
  RemoveFromParticlePass();
  this->particlePath = particlePath;
  // If request 1 is still loading when a second call raises the counter to 2, the first instance
  // finds 1 != 2 and is freed.
  const int request = ++particleRequest_;
  // What the instance may land in: this graph while it stays the one asked for, and the UI root
  // (when there was one) while no restart came between.
  const std::weak_ptr<GObject> graph = weak_from_this();
  const engine::Ref<UIRoot> root = UIRoot::instance;
  // Tells a root that has gone since from one that was never there; the latter does not make the
  // instance stale.
  const bool hadRoot = static_cast<bool>(root);
  const int generation = hadRoot ? root->generation() : 0;
  AssetManager::Instance().InstantiateAsync(
      particlePath,
      [graph, request, root, hadRoot, generation, onComplete](engine::GameObject* instance) {
        const auto self = std::static_pointer_cast<GGraph>(graph.lock());
        const bool gone = !self || self->isDisposed() || self->particleRequest_ != request ||
                          (hadRoot && (!root || root->generation() != generation));
        if (instance != nullptr && gone) AssetManager::Instance().FreeGameObject(instance);
        // A load that failed for good no longer counts its reference: nothing to give back.
        if (instance == nullptr && self && self->particleRequest_ == request) {
          // Only the latest request may clear the path, which otherwise belongs to a newer one.
          self->particlePath.clear();
        }
        if (instance == nullptr || gone) {
          if (onComplete) onComplete(nullptr, nullptr);
          return;
        }
        auto wrapper = std::make_shared<GoWrapper>(instance);
        self->SetNativeObject(wrapper);
        if (UIRoot* alive = UIRoot::instance.get()) alive->AddParticlePrefab(self);
        if (onComplete) onComplete(instance, wrapper.get());
      });
}

void GGraph::Dispose() {
  if (isDisposed()) return;
  RemoveFromParticlePass();
  GObject::Dispose();
}

void GGraph::RemoveFromParticlePass() {
  if (UIRoot* root = UIRoot::instance.get()) {
    root->RemoveParticlePrefab(this);
  } else if (!particlePath.empty()) {
    AssetManager::Instance().ReleaseAsset(particlePath, 1);
    particlePath.clear();
  }
}

void GGraph::HandleSort() {
  engine::GameObject* hosted = displayObject() ? displayObject()->gameObject() : nullptr;
  if (!engine::Alive(hosted)) return;
  auto* group = hosted->GetOrAddComponent<engine::SortingGroup>();
  if (auto* mesh = hosted->GetComponentInChildren<engine::MeshRenderer>()) {
    group->SetSortingOrder(mesh->sortingOrder());
  }
  if (auto* particles = hosted->GetComponentInChildren<engine::ParticleSystemRenderer>()) {
    // Set last, so it wins: a mesh at 3 and particles at 7 give 7.
    group->SetSortingOrder(particles->sortingOrder());
  }
}

}  // namespace Loomkit

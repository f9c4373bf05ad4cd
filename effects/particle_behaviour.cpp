#include "effects/particle_behaviour.h"

#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"
#include "ui/ui_root.h"

namespace Vexel {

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
  if (Mox::Dravel::UIRoot* root = Mox::Dravel::UIRoot::instance.get()) {
    root->RemoveParticleBehaviour(this);
  }
}

void ParticleBehaviour::addMaterial(engine::Renderer* renderer) {
  if (!engine::Alive(renderer)) return;
  engine::Material* material =
      shareMaterialBool ? renderer->sharedMaterial() : renderer->material();
  if (engine::Alive(material)) materials.emplace_back(material);
}

void ParticleBehaviour::removeMaterial(engine::Material* material) {
  if (material == nullptr) return;
  const engine::Ref<engine::Material> wanted(material);
  for (auto it = materials.begin(); it != materials.end(); ++it) {
    if (*it == wanted) {
      materials.erase(it);
      return;
    }
  }
}

void ParticleBehaviour::HandleSort() {
  if (!displayObjectInfo)
    displayObjectInfo = gameObject()->GetComponent<Loomkit::DisplayObjectInfo>();
  if (!displayObjectInfo) return;
  if (!sortingGroup) sortingGroup = gameObject()->GetComponent<engine::SortingGroup>();
  if (!sortingGroup) return;
  if (auto* mesh = gameObject()->GetComponentInChildren<engine::MeshRenderer>()) {
    sortingGroup->SetSortingOrder(mesh->sortingOrder());
  }
}

}  // namespace Vexel

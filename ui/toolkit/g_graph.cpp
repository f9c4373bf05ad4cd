#include "ui/toolkit/g_graph.h"

#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"

namespace Loomkit {

void GGraph::HandleSort() {
  engine::GameObject* hosted = displayObject() ? displayObject()->gameObject() : nullptr;
  if (!engine::Alive(hosted)) return;
  auto* group = hosted->GetOrAddComponent<engine::SortingGroup>();
  if (auto* mesh = hosted->GetComponentInChildren<engine::MeshRenderer>()) {
    group->SetSortingOrder(mesh->sortingOrder());
  }
  if (auto* particles = hosted->GetComponentInChildren<engine::ParticleSystemRenderer>()) {
    group->SetSortingOrder(particles->sortingOrder());
  }
}

}  // namespace Loomkit

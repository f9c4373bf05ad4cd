#include "platform/render/volume_stack.h"

#include <algorithm>
#include <vector>

#include "platform/render/volume.h"

namespace render {

VolumeComponent* VolumeStack::Find(std::type_index type) const {
  auto found = slots_.find(type);
  return found == slots_.end() ? nullptr : found->second.blended.get();
}

void VolumeStack::ResetToDefaults() {
  for (const VolumeComponentTypes::Entry& entry : VolumeComponentTypes::All()) {
    if (!slots_.contains(entry.type)) slots_.emplace(entry.type, Slot{entry.make(), entry.make()});
  }
  for (auto& [type, slot] : slots_) {
    const auto& blended = slot.blended->parameters();
    const auto& defaults = slot.defaults->parameters();
    for (std::size_t i = 0; i < blended.size(); ++i) blended[i]->CopyValueFrom(*defaults[i]);
  }
}

VolumeManager& VolumeManager::instance() {
  static VolumeManager manager;
  return manager;
}

void VolumeManager::Update() {
  stack_.ResetToDefaults();
  std::vector<Volume*> volumes;
  for (Volume* volume : Volume::allVolumes()) {
    if (volume->isActiveAndEnabled() && volume->isGlobal() && volume->profile() != nullptr &&
        volume->weight() > 0) {
      volumes.push_back(volume);
    }
  }
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const Volume* a, const Volume* b) { return a->priority() < b->priority(); });
  for (const Volume* volume : volumes) {
    for (const auto& component : volume->profile()->components()) {
      if (!component->active) continue;
      VolumeComponent* blended = stack_.Find(typeid(*component));
      if (blended == nullptr) continue;
      const auto& from = component->parameters();
      const auto& into = blended->parameters();
      for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i]->overrideState()) into[i]->BlendToward(*from[i], volume->weight());
      }
    }
  }
}

}  // namespace render

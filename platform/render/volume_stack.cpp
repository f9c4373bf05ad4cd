/*
 * Recomputes the blended settings from the live volumes. Each slot pairs a blended component with
 * an untouched one holding the defaults. Update restores the defaults, then applies volumes from
 * low to high priority, so results never build up between calls.
 */
#include "platform/render/volume_stack.h"

#include <algorithm>
#include <vector>

#include "platform/render/volume.h"

namespace render {

std::size_t VolumeStack::SlotOf(std::type_index type) const {
  std::size_t slot = 0;
  while (slot < slots_.size() && slots_[slot].type != type) ++slot;
  return slot;
}

VolumeComponent* VolumeStack::Find(std::type_index type) const {
  const std::size_t slot = SlotOf(type);
  return slot < slots_.size() ? slots_[slot].blended.get() : nullptr;
}

void VolumeStack::ResetToDefaults() {
  const auto& types = VolumeComponentTypes::All();
  // Slots follow registration order, so only types registered since the last call are built.
  for (std::size_t i = slots_.size(); i < types.size(); ++i) {
    slots_.push_back({types[i].type, types[i].make(), types[i].make()});
  }
  for (Slot& slot : slots_) {
    const auto& blended = slot.blended->parameters();
    const auto& defaults = slot.defaults->parameters();
    // Pairing by index works because one factory made both components.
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
  // Stable, so equal priorities blend in creation order.
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const Volume* a, const Volume* b) { return a->priority() < b->priority(); });
  for (const Volume* volume : volumes) {
    for (const auto& component : volume->profile()->components()) {
      if (!component->active) continue;
      VolumeComponent* blended = stack_.Find(typeid(*component));
      // A type without a slot is skipped.
      if (blended == nullptr) continue;
      const auto& from = component->parameters();
      const auto& into = blended->parameters();
      for (std::size_t i = 0; i < from.size(); ++i) {
        // From a default of 0, a volume with value 2 at weight 1 gives 2, then a higher one with
        // value 4 at weight 0.5 gives 3.
        if (from[i]->overrideState()) into[i]->BlendToward(*from[i], volume->weight());
      }
    }
  }
}

}  // namespace render

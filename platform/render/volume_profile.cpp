/*
 * Adds a component to a profile by runtime type, using the registered factories.
 */
#include "platform/render/volume_profile.h"

namespace render {

std::shared_ptr<VolumeComponent> VolumeProfile::Add(std::type_index type, bool overrides) {
  for (const auto& component : components_) {
    // Compares the exact dynamic type, so a held derived component doesn't count as its base.
    if (std::type_index(typeid(*component)) == type) return component;
  }
  for (const VolumeComponentTypes::Entry& entry : VolumeComponentTypes::All()) {
    if (entry.type != type) continue;
    std::shared_ptr<VolumeComponent> component = entry.make();
    component->SetAllOverridesTo(overrides);
    // The profile and the caller share ownership.
    components_.push_back(component);
    return component;
  }
  return nullptr;
}

}  // namespace render

/*
 * Sets override flags in bulk and keeps the shared list of component factories. Entries are only
 * appended, because VolumeStack matches its slots to them by index.
 */
#include "platform/render/volume_component.h"

#include <algorithm>

namespace render {

void VolumeComponent::SetAllOverridesTo(bool state) {
  for (VolumeParameter* parameter : parameters_) parameter->SetOverrideState(state);
}

void VolumeComponentTypes::Add(std::type_index type, Factory make) {
  std::vector<Entry>& all = entries();
  const bool known = std::any_of(all.begin(), all.end(),
                                 [&type](const Entry& entry) { return entry.type == type; });
  if (!known) all.push_back({type, std::move(make)});
}

std::vector<VolumeComponentTypes::Entry>& VolumeComponentTypes::entries() {
  // Built on first use, so registration during static initialisation works.
  static std::vector<Entry> all;
  return all;
}

}  // namespace render

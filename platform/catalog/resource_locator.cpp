/*
 * Keeps the locations of each key in the order they were added and filters them by requested type
 * at lookup, so one key can serve several types.
 */
#include "platform/catalog/resource_locator.h"

namespace catalog {

bool ResourceLocationMap::Locate(const std::string& key, std::type_index type,
                                 std::vector<LocationPtr>& locations) const {
  auto found = locations_.find(key);
  if (found == locations_.end()) return false;
  bool any = false;
  for (const LocationPtr& location : found->second) {
    // Only assets are filtered by type; a location of another kind matches whatever type is asked
    // for.
    if (location->Kind() == ResourceLocationKind::Asset &&
        !KindServes(location->assetKind(), type)) {
      continue;
    }
    locations.push_back(location);
    any = true;
  }
  return any;
}

std::vector<std::string> ResourceLocationMap::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(locations_.size());
  for (const auto& [key, locations] : locations_) keys.push_back(key);
  return keys;
}

void ResourceLocationMap::Add(const std::string& key, LocationPtr location) {
  locations_[key].push_back(std::move(location));
}

}  // namespace catalog

#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/catalog/resource_location.h"

namespace catalog {

// Answers which locations serve a key (an address or a label) for a requested type. Main
// thread only.
class ResourceLocator {
 public:
  virtual ~ResourceLocator() = default;

  virtual const std::string& LocatorId() const = 0;
  // Whether this is a map of keys to locations (label preloads only ask those).
  virtual bool isLocationMap() const { return false; }
  // Appends the locations of `key` that can load as `type`, in catalogue order; false (and
  // nothing appended) when there are none.
  virtual bool Locate(const std::string& key, std::type_index type,
                      std::vector<LocationPtr>& locations) const = 0;
  // Every key it knows, addresses and labels, sorted.
  virtual std::vector<std::string> Keys() const = 0;
};

// The locator a content catalogue becomes: keys and labels mapped to asset locations.
class ResourceLocationMap final : public ResourceLocator {
 public:
  explicit ResourceLocationMap(std::string locatorId) : locatorId_(std::move(locatorId)) {}

  const std::string& LocatorId() const override { return locatorId_; }
  bool isLocationMap() const override { return true; }
  bool Locate(const std::string& key, std::type_index type,
              std::vector<LocationPtr>& locations) const override;
  std::vector<std::string> Keys() const override;

  // Adds the location under `key` (its primary key, or a label).
  void Add(const std::string& key, LocationPtr location);

 private:
  std::string locatorId_;
  std::map<std::string, std::vector<LocationPtr>> locations_;
};

}  // namespace catalog

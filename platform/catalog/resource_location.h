#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/catalog/asset_kind.h"

namespace catalog {

enum class ResourceLocationKind { Bundle, RuntimeSettings, ContentCatalog, Asset };

class ResourceLocation;
using LocationPtr = std::shared_ptr<const ResourceLocation>;

// Where one resource is: a bundle file, one of the catalogue's own data files, or an asset
// entry inside bundles (its dependencies, the first being the bundle that holds it). Internal
// ids are stored as the catalogue read them; the internal-id transform applies when one is
// resolved. Immutable once made.
class ResourceLocation {
 public:
  ResourceLocation(std::string primaryKey, std::string internalId, ResourceLocationKind kind,
                   std::vector<LocationPtr> dependencies = {},
                   AssetKind assetKind = AssetKind::Text)
      : primaryKey_(std::move(primaryKey)),
        internalId_(std::move(internalId)),
        kind_(kind),
        assetKind_(assetKind),
        dependencies_(std::move(dependencies)) {}

  const std::string& PrimaryKey() const { return primaryKey_; }
  const std::string& InternalId() const { return internalId_; }
  ResourceLocationKind Kind() const { return kind_; }
  // What an Asset location loads into.
  AssetKind assetKind() const { return assetKind_; }
  const std::vector<LocationPtr>& Dependencies() const { return dependencies_; }
  bool HasDependencies() const { return !dependencies_.empty(); }

 private:
  std::string primaryKey_;
  std::string internalId_;
  ResourceLocationKind kind_;
  AssetKind assetKind_;
  std::vector<LocationPtr> dependencies_;
};

}  // namespace catalog

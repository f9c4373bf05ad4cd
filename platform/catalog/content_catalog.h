#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/catalog/resource_locator.h"

namespace catalog {

// The catalogue's two data files in "aa", as the content packer writes them:
//   settings.json  {"buildTarget": "Android", "catalogs": ["catalog.json"]}
//   catalog.json   {"locatorId": "...",
//                   "bundles": [{"id": "Android/ui_assets_ui/login.bundle", "dependencies": []}],
//                   "assets": [{"key": "ui/login/bg.png", "bundle": "Android/...bundle",
//                               "entry": "ui/login/bg.png", "labels": ["login"]}]}
// Bundle ids and catalogue names are relative to the catalogue's runtime path ("aa" in the
// shipped-data folder); entries are names inside a bundle. All of them are checked as relative
// content paths before they are used.
namespace format {
constexpr const char* kBuildTarget = "buildTarget";
constexpr const char* kCatalogs = "catalogs";
constexpr const char* kLocatorId = "locatorId";
constexpr const char* kBundles = "bundles";
constexpr const char* kId = "id";
constexpr const char* kDependencies = "dependencies";
constexpr const char* kAssets = "assets";
constexpr const char* kKey = "key";
constexpr const char* kBundle = "bundle";
constexpr const char* kEntry = "entry";
constexpr const char* kLabels = "labels";
}  // namespace format

struct RuntimeSettings {
  std::vector<std::string> catalogs;
  std::string error;
};

struct ContentCatalogData {
  std::shared_ptr<ResourceLocationMap> locator;
  std::string error;
};

RuntimeSettings ReadRuntimeSettings(std::string_view text);
// Bundle locations get the internal id runtimePath + "/" + bundle id. Asset locations are
// listed under their key and under each of their labels; their dependencies are their bundle,
// then that bundle's dependencies (transitively, each once).
ContentCatalogData ReadContentCatalog(std::string_view text, const std::string& runtimePath);

}  // namespace catalog

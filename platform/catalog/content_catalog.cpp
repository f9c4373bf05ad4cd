/*
 * Turns the text of the two catalogue files into checked values. ReadRuntimeSettings collects
 * catalogue names; ReadContentCatalog first builds a table of bundles, then walks the assets,
 * gives each its flattened bundle list and files it in a locator under its key and labels. The
 * helpers throw on the first bad member, and the two readers turn that into an error string, so a
 * caller gets either a full result or a reason, not a partial catalogue.
 */
#include "platform/catalog/content_catalog.h"

#include <map>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/relative_path.h"

namespace catalog {
namespace {

using nlohmann::json;

// Carries the reason for a refusal from the nested helpers up to the reader that reports it.
struct MalformedCatalog : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An absent member reaches here as JSON null, from the callers' defaults, and is refused like any
// other non-string, so a missing id needs no check of its own.
std::string SafePath(const json& value, const char* what) {
  if (!value.is_string() || !engine::IsSafeRelativePath(value.get_ref<const std::string&>())) {
    throw MalformedCatalog(std::string(what) + " is not a safe relative path: " + value.dump());
  }
  return value.get<std::string>();
}

// The type must match exactly: a key of 5 is refused where a string is asked for. The result
// refers into `object`, which must outlive it.
const json& Member(const json& object, const char* name, json::value_t type) {
  auto found = object.find(name);
  if (found == object.end() || found->type() != type) {
    throw MalformedCatalog(std::string("member \"") + name + "\" missing or of the wrong type");
  }
  return *found;
}

// Both maps are keyed by bundle id and filled together, so an id found in one is also in the
// other.
struct BundleTable {
  std::map<std::string, std::vector<std::string>> dependencies;
  std::map<std::string, LocationPtr> locations;
};

BundleTable ReadBundles(const json& document, const std::string& runtimePath) {
  BundleTable table;
  for (const json& bundle : Member(document, format::kBundles, json::value_t::array)) {
    if (!bundle.is_object()) throw MalformedCatalog("a bundle entry is not an object");
    const std::string id = SafePath(bundle.value(format::kId, json()), "bundle id");
    std::vector<std::string>& dependencies = table.dependencies[id];
    for (const json& dependency : bundle.value(format::kDependencies, json::array())) {
      dependencies.push_back(SafePath(dependency, "bundle dependency"));
    }
    table.locations[id] = std::make_shared<ResourceLocation>(id, runtimePath + "/" + id,
                                                             ResourceLocationKind::Bundle);
  }
  // Checked in a second pass because a bundle may depend on one listed after it. CollectBundles
  // relies on this: its at() lookups assume that every dependency has an entry.
  for (const auto& [id, dependencies] : table.dependencies) {
    for (const std::string& dependency : dependencies) {
      if (!table.locations.contains(dependency)) {
        throw MalformedCatalog("bundle " + id + " depends on unknown bundle " + dependency);
      }
    }
  }
  return table;
}

// The bundle first, then what it needs, depth first, each once.
void CollectBundles(const BundleTable& table, const std::string& id, std::set<std::string>& seen,
                    std::vector<LocationPtr>& out) {
  // Marking the id before descending also ends cycles: if a needs b and b needs a, starting from a
  // gives a, b.
  if (!seen.insert(id).second) return;
  out.push_back(table.locations.at(id));
  for (const std::string& dependency : table.dependencies.at(id)) {
    CollectBundles(table, dependency, seen, out);
  }
}

}  // namespace

RuntimeSettings ReadRuntimeSettings(std::string_view text) {
  RuntimeSettings settings;
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    settings.error = "runtime settings are not a JSON object";
    return settings;
  }
  try {
    for (const json& name : Member(document, format::kCatalogs, json::value_t::array)) {
      settings.catalogs.push_back(SafePath(name, "catalogue name"));
    }
  } catch (const MalformedCatalog& error) {
    // Names read before the bad one are dropped, so an error comes with an empty list.
    settings.catalogs.clear();
    settings.error = std::string("runtime settings: ") + error.what();
  }
  return settings;
}

ContentCatalogData ReadContentCatalog(std::string_view text, const std::string& runtimePath) {
  // With exceptions turned off, unparsable text yields a discarded value, which gets the same
  // answer as a non-object.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    return {nullptr, "content catalogue is not a JSON object"};
  }
  try {
    const BundleTable bundles = ReadBundles(document, runtimePath);
    // A missing locator id falls back to the default, but one of another type makes the JSON
    // library throw its own exception, hence the wider catch below.
    auto locator = std::make_shared<ResourceLocationMap>(
        document.value(format::kLocatorId, std::string("ContentCatalog")));
    for (const json& asset : Member(document, format::kAssets, json::value_t::array)) {
      if (!asset.is_object()) throw MalformedCatalog("an asset entry is not an object");
      const json& key = Member(asset, format::kKey, json::value_t::string);
      if (key.get_ref<const std::string&>().empty())
        throw MalformedCatalog("an asset key is empty");
      const std::string entry = SafePath(asset.value(format::kEntry, json()), "asset entry");
      const std::string bundle = SafePath(asset.value(format::kBundle, json()), "asset bundle");
      if (!bundles.locations.contains(bundle)) {
        throw MalformedCatalog("asset " + key.get<std::string>() + " is in unknown bundle " +
                               bundle);
      }
      std::vector<LocationPtr> dependencies;
      std::set<std::string> seen;
      CollectBundles(bundles, bundle, seen, dependencies);
      auto location = std::make_shared<ResourceLocation>(
          key.get<std::string>(), entry, ResourceLocationKind::Asset, std::move(dependencies),
          AssetKindOf(entry));
      // Key and labels share one location object, so a lookup by either finds the same pointer.
      locator->Add(location->PrimaryKey(), location);
      for (const json& label : asset.value(format::kLabels, json::array())) {
        if (!label.is_string()) throw MalformedCatalog("a label is not a string");
        locator->Add(label.get<std::string>(), location);
      }
    }
    return {std::move(locator), {}};
  } catch (const std::exception& error) {
    return {nullptr, std::string("content catalogue: ") + error.what()};
  }
}

}  // namespace catalog

/*
 * Turns a folder of files into bundle zips and the documents that describe them. Pack lists the
 * keys, has PlanBundles map them to bundle ids, writes one zip for each id and builds the
 * catalogue from that same plan. The order of the steps counts: the missing-file list hashes
 * finished bundles, and the manifest comes last so that it covers all the other files. Helpers
 * hand back an error text, empty on success, and the first error keeps the later steps from
 * running.
 */
#include "tools/pack/packer.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/catalog/catalog.h"
#include "platform/catalog/content_catalog.h"
#include "platform/engine/relative_path.h"
#include "tools/pack/bundle_plan.h"
#include "tools/pack/md5_manifest.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The head of every bundle path in the missing-file list: the catalogue's content folder.
constexpr const char* kListedHead = "aa/";

// 1980-01-01 00:00, the earliest zip time: entries carry no build time.
constexpr zip_uint16_t kFixedDosDate = (1 << 5) | 1;
constexpr zip_uint16_t kFixedDosTime = 0;

// Fills keys with the sorted relative paths of the source files. Pack calls this before it touches
// SHIPPED, so an unusable file name leaves the previous package in place.
std::string CollectKeys(const fs::path& source, std::vector<std::string>& keys) {
  std::error_code error;
  // With the error_code forms a failed step of the walk sets error and ends the loop instead of
  // throwing; the check after the loop reports it.
  for (auto it = fs::recursive_directory_iterator(source, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(source);
    // Leaves out the folder at the top level only: "ui/package/x.png" is still an asset.
    if (it.depth() == 0 && it->is_directory() && relative == Packer::kPackageFolder) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string key = relative.generic_string();
    if (!engine::IsSafeRelativePath(key)) return "unusable file name: " + key;
    keys.push_back(key);
  }
  if (error) return "cannot list " + source.string() + ": " + error.message();
  // Directory order is unspecified, so without the sort the same files could reach the plan in a
  // different order on each machine.
  std::sort(keys.begin(), keys.end());
  return {};
}

std::string WriteBundle(const fs::path& file, const fs::path& source,
                        const std::vector<std::string>& keys) {
  // Ids contain slashes, so a bundle may need folders of its own below the content folder.
  fs::create_directories(file.parent_path());
  int code = 0;
  zip_t* zip = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return "cannot create " + file.string();
  for (const std::string& key : keys) {
    zip_source_t* data = zip_source_file(zip, (source / key).string().c_str(), 0, -1);
    const zip_int64_t index =
        data == nullptr ? -1 : zip_file_add(zip, key.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes ownership of data only when it succeeds, so after a failure it is freed
      // here. The error text is copied before zip_discard frees the archive it comes from.
      if (data != nullptr) zip_source_free(data);
      std::string error = "cannot add " + key + ": " + zip_strerror(zip);
      zip_discard(zip);
      return error;
    }
    // Otherwise the entries would carry the source files' own times, and equal content could give
    // different zips. The date is 33: day 1, month 1 shifted up by 5 bits, and 0 years after 1980.
    zip_file_set_dostime(zip, index, kFixedDosTime, kFixedDosDate, 0);
  }
  // libzip reads the source files and writes the archive here, not when entries are added, so read
  // errors can surface this late. A failed close leaves the archive open, hence the discard.
  if (zip_close(zip) != 0) {
    std::string error = "cannot write " + file.string() + ": " + zip_strerror(zip);
    zip_discard(zip);
    return error;
  }
  return {};
}

// Labels keep the order of the options and appear once even if several prefixes match: with ("a",
// "ui/") and ("a", "ui/login/"), the key "ui/login/bg.png" gets "a" once.
std::vector<std::string> LabelsOf(const std::string& key, const PackOptions& options) {
  std::vector<std::string> labels;
  for (const auto& [label, prefix] : options.labels) {
    if (key.starts_with(prefix) && std::find(labels.begin(), labels.end(), label) == labels.end()) {
      labels.push_back(label);
    }
  }
  return labels;
}

std::string WriteJson(const fs::path& file, const ordered_json& document) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << document.dump(1) << '\n';
  // Closing flushes the buffer, so the check that follows covers a failed open, write or flush
  // alike.
  out.close();
  return out ? std::string() : "cannot write " + file.string();
}

// Lists left-out bundles just like shipped ones, since it sees only the plan. An asset's key is
// also its entry name because WriteBundle stores each file under its key.
ordered_json CatalogDocument(const std::map<std::string, std::vector<std::string>>& plan,
                             const PackOptions& options) {
  namespace format = catalog::format;
  ordered_json bundles = ordered_json::array();
  std::vector<std::pair<std::string, std::string>> assets;  // key, bundle
  for (const auto& [id, keys] : plan) {
    bundles.push_back({{format::kId, id}, {format::kDependencies, ordered_json::array()}});
    for (const std::string& key : keys) assets.emplace_back(key, id);
  }
  // The plan yields assets bundle by bundle; sorting puts them in key order across all bundles.
  std::sort(assets.begin(), assets.end());
  ordered_json entries = ordered_json::array();
  for (const auto& [key, bundle] : assets) {
    ordered_json entry = {{format::kKey, key}, {format::kBundle, bundle}, {format::kEntry, key}};
    if (std::vector<std::string> labels = LabelsOf(key, options); !labels.empty()) {
      entry[format::kLabels] = labels;
    }
    entries.push_back(std::move(entry));
  }
  return {{format::kLocatorId, Packer::kLocatorId},
          {format::kBundles, std::move(bundles)},
          {format::kAssets, std::move(entries)}};
}

// The level of the first head the bundle's listed path starts with; none when it is shipped.
std::optional<int> LeftOutLevel(const std::string& id, const PackOptions& options) {
  // The order of the heads decides. With ("aa/Android/ui", 1) before ("aa/", 0), the id
  // "Android/ui_assets_ui/login.bundle" gets level 1 and the other bundles 0; the other way round,
  // every bundle would get 0.
  const std::string listed = std::string(kListedHead) + id;
  for (const auto& [head, level] : options.leaveOut) {
    if (listed.starts_with(head)) return level;
  }
  return std::nullopt;
}

// SHIPPED/aa/miss.md5.txt: every left-out bundle by its listed path, with the digest and size
// of the file as written and its level.
std::string WriteMissingList(const fs::path& folder, const fs::path& packetFolder,
                             const std::vector<std::pair<std::string, int>>& leftOut) {
  // Starts as an object so that a list without bundles is written as {} and not as null.
  ordered_json bundles = ordered_json::object();
  for (const auto& [id, level] : leftOut) {
    const fs::path file = packetFolder / id;
    const std::string md5 = FileMd5(file);
    if (md5.empty()) return "cannot read " + file.string();
    bundles[std::string(kListedHead) + id] = {
        {"md5", md5}, {"sizeB", fs::file_size(file)}, {"downloadLevel", level}};
  }
  return WriteJson(folder / Packer::kMissingListFile, {{"md5", std::move(bundles)}});
}

// Copies what is inside the folder, not the folder itself: "package/a.json" becomes "a.json" in
// SHIPPED. Files of the same name are overwritten, others there stay, and a source without this
// folder is no error.
std::string CopyPackage(const fs::path& source, const fs::path& shipped) {
  const fs::path package = source / Packer::kPackageFolder;
  if (!fs::is_directory(package)) return {};
  std::error_code error;
  fs::copy(package, shipped, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           error);
  return error ? "cannot copy " + package.string() + ": " + error.message() : std::string();
}

}  // namespace

Packer::Result Packer::Pack(const fs::path& source, const fs::path& shipped,
                            const PackOptions& options) {
  Result result;
  if (!fs::is_directory(source)) {
    result.error = "no source folder " + source.string();
    return result;
  }
  std::vector<std::string> keys;
  if (result.error = CollectKeys(source, keys); !result.error.empty()) return result;

  const fs::path folder = shipped / catalog::Catalog::kContentFolder;
  std::error_code error;
  // Bundles from an earlier plan must not linger, as the manifest would list them along with the
  // new ones.
  fs::remove_all(folder, error);
  fs::create_directories(folder, error);
  if (error) {
    result.error = "cannot make " + folder.string() + ": " + error.message();
    return result;
  }
  // Callers can reach Pack without ParsePackArguments, so the rule is checked here as well.
  if (!options.leaveOut.empty() && options.packetOut.empty()) {
    result.error = "left-out bundles need a packet folder";
    return result;
  }
  // Without a packet folder this is just the relative path "aa", but it goes unused then: no heads
  // means no bundle gets a level.
  const fs::path packetFolder = fs::path(options.packetOut) / catalog::Catalog::kContentFolder;
  if (!options.leaveOut.empty()) {
    fs::remove_all(packetFolder, error);
    fs::create_directories(packetFolder, error);
    if (error) {
      result.error = "cannot make " + packetFolder.string() + ": " + error.message();
      return result;
    }
  }
  const auto plan = PlanBundles(keys, options);
  std::vector<std::pair<std::string, int>> leftOut;
  for (const auto& [id, members] : plan) {
    const std::optional<int> level = LeftOutLevel(id, options);
    if (level) leftOut.emplace_back(id, *level);
    const fs::path file = (level ? packetFolder : folder) / id;
    if (result.error = WriteBundle(file, source, members); !result.error.empty()) return result;
  }
  // Written whenever heads were given, even if no bundle matched any of them.
  if (!options.leaveOut.empty()) {
    if (result.error = WriteMissingList(folder, packetFolder, leftOut); !result.error.empty()) {
      return result;
    }
  }
  const ordered_json settings = {{catalog::format::kBuildTarget, options.platform},
                                 {catalog::format::kCatalogs, {catalog::Catalog::kCatalogFile}}};
  result.error = WriteJson(folder / catalog::Catalog::kSettingsFile, settings);
  if (result.error.empty()) {
    result.error =
        WriteJson(folder / catalog::Catalog::kCatalogFile, CatalogDocument(plan, options));
  }
  // Runs after the documents, so a package file with the same path replaces them, and before the
  // manifest, so files from "package/aa/" are listed too.
  if (result.error.empty()) result.error = CopyPackage(source, shipped);
  // The manifest lists the left-out bundles too: they belong to the build, so an update that
  // compares manifests does not take them for changed files.
  if (result.error.empty()) {
    result.error = WriteMd5Manifest(
        shipped, options.leaveOut.empty() ? fs::path() : fs::path(options.packetOut));
  }
  // Set even when one of the last steps failed, so only ok() tells success. The bundle count
  // includes the left-out ones.
  result.assets = static_cast<int>(keys.size());
  result.bundles = static_cast<int>(plan.size());
  return result;
}

}  // namespace pack

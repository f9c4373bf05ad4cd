/*
 * Decides which bundle each asset key is packed into. PlanBundles asks BundleIdFor for every key
 * and collects keys with equal ids; BundleIdFor turns the group found by GroupOf into a lower-case
 * path under the platform's name. With singleBundle set, grouping is skipped and all keys share
 * one id.
 */
#include "tools/pack/bundle_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pack {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The folder path (or, for a file directly in a split folder, its path without extension)
// whose files share the key's bundle; empty for files at the top.
std::string GroupOf(const std::string& key, const PackOptions& options) {
  std::string longestSplit;
  for (const std::string& folder : options.splitFolders) {
    // The added slash keeps a split folder "loom" from matching "loomis/a.png". Among nested split
    // folders the longest match wins.
    if (key.starts_with(folder + "/") && folder.size() > longestSplit.size()) longestSplit = folder;
  }
  if (!longestSplit.empty()) {
    const std::string rest = key.substr(longestSplit.size() + 1);
    const auto slash = rest.find('/');
    if (slash != std::string::npos) return longestSplit + "/" + rest.substr(0, slash);
    // With "loom" split, "loom/intro.png" gives "loom/intro".
    return longestSplit + "/" + std::filesystem::path(rest).stem().string();
  }
  const auto slash = key.find('/');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

}  // namespace

std::string BundleIdFor(const std::string& key, const PackOptions& options) {
  if (options.singleBundle) return options.platform + "/content_assets_all.bundle";
  const std::string group = Lower(GroupOf(key, options));
  if (group.empty()) return options.platform + "/default_assets_root.bundle";
  const auto slash = group.find('/');
  const std::string top = group.substr(0, slash);
  // Keeps its leading slash, so group "ui/login" gives "ui_assets_ui/login.bundle".
  const std::string below = slash == std::string::npos ? std::string() : group.substr(slash);
  return options.platform + "/" + top + "_assets_" + top + below + ".bundle";
}

std::map<std::string, std::vector<std::string>> PlanBundles(const std::vector<std::string>& keys,
                                                            const PackOptions& options) {
  std::map<std::string, std::vector<std::string>> plan;
  for (const std::string& key : keys) plan[BundleIdFor(key, options)].push_back(key);
  // Makes the plan independent of the order of the input keys.
  for (auto& [id, members] : plan) std::sort(members.begin(), members.end());
  return plan;
}

}  // namespace pack

#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/pack/pack_options.h"

namespace pack {

// The bundle id (relative to "aa") of the asset with this key: "Android/ui_assets_ui.bundle"
// for "ui/a.png"; "Android/loom_assets_loom/login.bundle" for "loom/login/a.png" when "loom" is
// split; "Android/default_assets_root.bundle" for a file at the top. Ids are lower case.
std::string BundleIdFor(const std::string& key, const PackOptions& options);

// Bundle id -> its keys, both sorted.
std::map<std::string, std::vector<std::string>> PlanBundles(const std::vector<std::string>& keys,
                                                            const PackOptions& options);

}  // namespace pack

#pragma once

#include <filesystem>

namespace catalog {

// Whether `path`, symbolic links resolved, lies inside the folder `root` (an empty root holds
// nothing).
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace catalog

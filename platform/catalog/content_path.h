#pragma once

#include <filesystem>
#include <string_view>

namespace catalog {

// A relative content path from outside (a catalogue, a manifest) that may be joined below a
// content folder: not empty, not absolute, "/" separators only, no empty, "." or ".." segment,
// no backslash, no NUL.
bool IsSafeRelativePath(std::string_view path);

// Whether `path`, symbolic links resolved, lies inside the folder `root` (an empty root holds
// nothing).
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace catalog

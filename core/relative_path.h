#pragma once

#include <string_view>

namespace Mox::Dravel {

// Checks on names that reach the disk from scripts or the server, so that none of them can
// leave the folder it is meant for. Any thread.
class RelativePath {
 public:
  // A relative path below a folder: not absolute, no NUL, and no empty, "." or ".." segment,
  // with "\" counting as a separator as the path service reads it.
  static bool IsSafe(std::string_view path);
  // One file or folder name: a safe path without any separator.
  static bool IsSingleName(std::string_view name);
};

}  // namespace Mox::Dravel

/*
 * Splits a name at either separator and refuses it at the first bad segment, so a leading, doubled
 * or trailing separator fails as an empty segment.
 */
#include "core/relative_path.h"

namespace Mox::Dravel {
namespace {

constexpr std::string_view kSeparators = "/\\";

bool IsSafeSegment(std::string_view segment) {
  return !segment.empty() && segment != "." && segment != "..";
}

}  // namespace

bool RelativePath::IsSafe(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  // A drive letter is absolute on the platforms that have them.
  if (path.size() >= 2 && path[1] == ':') return false;
  while (true) {
    const std::size_t separator = path.find_first_of(kSeparators);
    // "user/" passes "user", then fails on the empty rest. Without a separator, npos makes substr
    // take everything left.
    if (!IsSafeSegment(path.substr(0, separator))) return false;
    if (separator == std::string_view::npos) return true;
    path.remove_prefix(separator + 1);
  }
}

bool RelativePath::IsSingleName(std::string_view name) {
  return name.find_first_of(kSeparators) == std::string_view::npos && IsSafe(name);
}

}  // namespace Mox::Dravel

/*
 * Judges a path by its text alone, without consulting the file system, and refuses it at the first
 * rule it breaks.
 */
#include "platform/engine/relative_path.h"

namespace engine {

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return false;
  }
  // A drive letter makes the path absolute wherever the folder lies.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))) {
    return false;
  }
  std::size_t start = 0;
  // The comparison includes the size so that a trailing slash is seen: for "a/" start reaches 2,
  // and the empty last segment is refused.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace engine

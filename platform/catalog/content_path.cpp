#include "platform/catalog/content_path.h"

#include <system_error>

namespace catalog {

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& root) {
  if (root.empty() || path.empty()) return false;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(root, error);
  if (error) return false;
  auto inner = resolved.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++inner) {
    // A trailing separator of the folder shows as an empty last part.
    if (part->empty() && std::next(part) == folder.end()) break;
    if (inner == resolved.end() || *inner != *part) return false;
  }
  return true;
}

}  // namespace catalog

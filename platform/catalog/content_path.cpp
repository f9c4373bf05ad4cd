/*
 * Decides containment by resolving both paths and comparing them part by part, so a sibling whose
 * name merely begins with the folder's does not match.
 */
#include "platform/catalog/content_path.h"

#include <system_error>

namespace catalog {

bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& root) {
  if (root.empty() || path.empty()) return false;
  std::error_code error;
  // The weak form accepts a path whose tail does not exist yet.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(root, error);
  if (error) return false;
  auto inner = resolved.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++inner) {
    // A trailing separator of the folder shows as an empty last part.
    if (part->empty() && std::next(part) == folder.end()) break;
    // Running out of parts means `path` lies above the folder.
    if (inner == resolved.end() || *inner != *part) return false;
  }
  return true;
}

}  // namespace catalog

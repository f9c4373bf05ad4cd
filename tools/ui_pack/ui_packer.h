#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace uipack {

// Builds a UI package from its source folder (a "package.json" description, its images and
// sounds; the format is in docs/ui_packages.md) into a content folder that the content packer
// then packs. The package takes the folder's name N; it writes:
//   CONTENT/LOOM/N/N_lmk.bytes      the package description
//   CONTENT/LOOM/N/N_atlas<K>.png   the atlas pages the images are packed into
//   CONTENT/N_<file>                each sound, under its file name
// Sources are not copied. A bad source (a missing image, a duplicate name, an unknown kind, a
// component containing itself...) fails with the reason, and nothing is written.
class UIPacker {
 public:
  static constexpr const char* kDescriptionFile = "package.json";
  static constexpr int kAtlasPageSize = 2048;
  // Between images on a page, so that sampling one never bleeds into its neighbour.
  static constexpr int kAtlasPadding = 1;

  struct Result {
    std::string error;              // empty on success
    std::vector<std::string> keys;  // every written file, relative to CONTENT, sorted
    bool ok() const { return error.empty(); }
  };

  static Result Pack(const std::filesystem::path& packageFolder,
                     const std::filesystem::path& content);
};

}  // namespace uipack

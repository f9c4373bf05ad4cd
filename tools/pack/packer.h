#pragma once

#include <filesystem>
#include <string>

#include "tools/pack/pack_options.h"

namespace pack {

// Builds an app package folder from a plain folder of content: every file under SOURCE but the
// top-level "package/" folder becomes an asset keyed by its path relative to SOURCE, packed into
// bundle zip files under SHIPPED/aa with "settings.json", "catalog.json" and "md5.bytes";
// SOURCE/package/ is copied to SHIPPED as plain files. SHIPPED/aa is replaced as a whole. The
// output depends only on the input: sorted entries and fixed entry times.
class Packer {
 public:
  static constexpr const char* kPackageFolder = "package";
  static constexpr const char* kLocatorId = "DravelContentCatalog";
  static constexpr const char* kMissingListFile = "miss.md5.txt";

  struct Result {
    std::string error;  // empty on success
    int assets = 0;
    int bundles = 0;
    bool ok() const { return error.empty(); }
  };

  static Result Pack(const std::filesystem::path& source, const std::filesystem::path& shipped,
                     const PackOptions& options = {});
};

}  // namespace pack

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace catalog {

// One bundle: a zip file whose entries are named by the assets' entry names. Opened for one
// load and closed after, so a file replaced on disk takes effect for the next load. Main thread.
class BundleFile {
 public:
  struct Opened {
    std::unique_ptr<BundleFile> bundle;
    std::string error;
  };

  static Opened Open(const std::string& path);
  ~BundleFile();
  BundleFile(const BundleFile&) = delete;
  BundleFile& operator=(const BundleFile&) = delete;

  const std::string& path() const { return path_; }
  bool Contains(const std::string& entry) const;
  // The entry's bytes, or none when it is missing or unreadable.
  std::optional<std::vector<std::uint8_t>> Read(const std::string& entry) const;

 private:
  struct Archive;
  BundleFile(std::string path, std::unique_ptr<Archive> archive);

  std::string path_;
  std::unique_ptr<Archive> archive_;
};

}  // namespace catalog

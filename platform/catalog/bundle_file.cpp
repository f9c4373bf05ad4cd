/*
 * Opens a zip archive read-only and reads whole entries from it into memory. Open reports failure
 * as text instead of throwing, and only a bundle that opened is ever constructed, so Contains and
 * Read use the archive without a null check.
 */
#include "platform/catalog/bundle_file.h"

#include <zip.h>

namespace catalog {

struct BundleFile::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    // Closes without writing anything back to the file.
    if (zip != nullptr) zip_discard(zip);
  }
};

BundleFile::BundleFile(std::string path, std::unique_ptr<Archive> archive)
    : path_(std::move(path)), archive_(std::move(archive)) {}

// Defined here because Archive is incomplete in the header and unique_ptr needs its destructor.
BundleFile::~BundleFile() = default;

BundleFile::Opened BundleFile::Open(const std::string& path) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (zip == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return {nullptr, text};
  }
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  return {std::unique_ptr<BundleFile>(new BundleFile(path, std::move(archive))), {}};
}

bool BundleFile::Contains(const std::string& entry) const {
  return zip_name_locate(archive_->zip, entry.c_str(), ZIP_FL_ENC_GUESS) >= 0;
}

std::optional<std::vector<std::uint8_t>> BundleFile::Read(const std::string& entry) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive_->zip, entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(archive_->zip, stat.index, 0);
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes(stat.size);
  const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
  const bool closed = zip_fclose(file) == 0;
  // A short read or an error on closing gives none, while an entry of size 0 gives an empty
  // vector.
  if (read != static_cast<zip_int64_t>(bytes.size()) || !closed) return std::nullopt;
  return bytes;
}

}  // namespace catalog

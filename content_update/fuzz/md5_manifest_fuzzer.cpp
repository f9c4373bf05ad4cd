// Feeds arbitrary bytes to the manifest reader, as a cut download or an error page reaches it.
// A manifest it accepts must agree with itself, since the update looks up every listed path in
// the map: each path once and found, as many paths as pairs, and the same pairs when written
// again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_set>

#include <google/protobuf/stubs/logging.h>

#include "content_update/md5_manifest.h"

using Mox::Dravel::Md5Manifest;

namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void CheckConsistent(const Md5Manifest& manifest) {
  std::unordered_set<std::string> seen;
  for (const std::string& path : manifest.paths()) {
    if (!seen.insert(path).second || manifest.Find(path) == nullptr) std::abort();
  }
  if (seen.size() != static_cast<std::size_t>(manifest.message().md5_size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Refused bytes are the common case here; the library's report of each is noise.
  static const bool quiet = (google::protobuf::SetLogHandler(nullptr), true);
  static_cast<void>(quiet);
  const auto manifest = Md5Manifest::Parse({data, size});
  if (!manifest) return 0;
  CheckConsistent(*manifest);

  std::string written;
  if (!manifest->message().SerializeToString(&written)) std::abort();
  const auto again = Md5Manifest::Parse(BytesOf(written));
  if (!again) std::abort();
  CheckConsistent(*again);
  if (again->paths().size() != manifest->paths().size()) std::abort();
  for (const std::string& path : manifest->paths()) {
    const auto* before = manifest->Find(path);
    const auto* after = again->Find(path);
    if (after == nullptr || after->md5() != before->md5() || after->sizeb() != before->sizeb()) {
      std::abort();
    }
  }
  return 0;
}

// Feeds arbitrary text to the missing-file list reader. Every path it hands on is joined below
// the content folders, so each must be safe there, and each refused one must be unsafe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content_update/missing_bundle_list.h"
#include "platform/engine/relative_path.h"

using Mox::Dravel::ListedBundle;
using Mox::Dravel::MissingBundleList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MissingBundleList list =
      Mox::Dravel::ReadMissingBundleList({reinterpret_cast<const char*>(data), size});
  for (const ListedBundle& bundle : list.bundles) {
    if (!engine::IsSafeRelativePath(bundle.path)) std::abort();
  }
  for (const auto& path : list.refusedPaths) {
    if (engine::IsSafeRelativePath(path)) std::abort();
  }
  return 0;
}

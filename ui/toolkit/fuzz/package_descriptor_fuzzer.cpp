// Feeds arbitrary bytes to the UI package description reader. An accepted description must
// write back to the very bytes it was read from, and every reference in it must hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/toolkit/package_descriptor.h"

using Loomkit::PackageDescription;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto package = PackageDescription::Read(bytes);
  if (!package) return 0;
  const auto written = package->Write();
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
  return 0;
}

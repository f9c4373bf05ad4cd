#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Mox::Dravel {

// One bundle of the missing-file list "miss.md5.txt", its members read by the list's rules:
// "md5" as its text form, "sizeB" as a signed 64-bit and "downloadLevel" as a signed 32-bit
// integer of that text form, each 0 when it is absent or does not parse.
struct ListedBundle {
  std::string path;
  std::string md5;
  std::int64_t sizeB = 0;
  std::int32_t downloadLevel = 0;
};

struct MissingBundleList {
  // In the byte order of their paths (the list's order carries no meaning).
  std::vector<ListedBundle> bundles;
  // Listed paths that could leave a content folder once joined below it; their bundles are left
  // out, as every path reaches the disk.
  std::vector<std::string> refusedPaths;
};

// The bundles of a list text: text that is no JSON object, or whose "md5" member is no object,
// lists none, and an entry that is no object is skipped. Any thread.
MissingBundleList ReadMissingBundleList(std::string_view text);

}  // namespace Mox::Dravel

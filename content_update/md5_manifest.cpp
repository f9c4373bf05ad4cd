/*
 * Reads the same bytes twice, as a map for lookup by path and as a list for wire order, and keeps
 * the first occurrence of each listed key.
 */
#include "content_update/md5_manifest.h"

#include <unordered_set>

#include "content_update/proto/md5_order.pb.h"

namespace Mox::Dravel {

std::optional<Md5Manifest> Md5Manifest::Parse(std::span<const std::uint8_t> bytes) {
  Md5Manifest manifest;
  cproto::MD5OrderedList list;
  const int size = static_cast<int>(bytes.size());
  // The parser takes an int length; the size test comes first, so a longer span never reaches it.
  if (bytes.size() > std::size_t(INT32_MAX) ||
      !manifest._message.ParseFromArray(bytes.data(), size) ||
      !list.ParseFromArray(bytes.data(), size)) {
    return std::nullopt;
  }
  // The views point into `list`, which outlives them; the paths kept are copies.
  std::unordered_set<std::string_view> seen;
  manifest._paths.reserve(std::size_t(list.md5_size()));
  for (const cproto::MD5OrderedEntry& entry : list.md5()) {
    if (seen.insert(entry.key()).second) manifest._paths.push_back(entry.key());
  }
  return manifest;
}

const cproto::MD5Struct* Md5Manifest::Find(const std::string& path) const {
  const auto found = _message.md5().find(path);
  return found == _message.md5().end() ? nullptr : &found->second;
}

}  // namespace Mox::Dravel

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content_update/proto/md5.pb.h"

namespace Mox::Dravel {

// An MD5 manifest ("md5.bytes") with its files in the order the bytes list them: the update
// downloads and moves files in that order, and the generated map keeps none. A path listed twice
// keeps its first position and its last value, as a map read of the same bytes does. Any thread.
class Md5Manifest {
 public:
  // None when the bytes are not an MD5Message.
  static std::optional<Md5Manifest> Parse(std::span<const std::uint8_t> bytes);

  const cproto::MD5Message& message() const { return _message; }
  // Every listed path once, in wire order.
  const std::vector<std::string>& paths() const { return _paths; }
  // The entry of a path, or null when it is not listed.
  const cproto::MD5Struct* Find(const std::string& path) const;

 private:
  cproto::MD5Message _message;
  std::vector<std::string> _paths;
};

}  // namespace Mox::Dravel

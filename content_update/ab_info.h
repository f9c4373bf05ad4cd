#pragma once

#include <cstdint>
#include <string>

namespace Mox::Dravel {

// One bundle that a packet build left out, as its missing-file list describes it: the digest
// the fetched file must have, its size in bytes and its background download level. A lookup
// that finds nothing gives the empty value.
struct ABInfo {
  std::string md5;
  std::int64_t size = 0;
  std::int32_t level = 0;
};

}  // namespace Mox::Dravel

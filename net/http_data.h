#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Mox::Dravel {

// The body of one HTTP response, as HttpManager's completions receive it. Shared-owned by every
// holder it is handed to, a script's userdata included: one that a script keeps past its
// completion still reads its Data and Text. Main thread only (Text caches).
class HttpData : public std::enable_shared_from_this<HttpData> {
 public:
  static constexpr std::string_view kTypeName = "HttpData";

  explicit HttpData(std::vector<std::uint8_t> data) : Data(std::move(data)) {}

  // The UTF-8 decoding of Data, decoded on the first read and kept; while it is empty it is
  // decoded again on every read, so an empty body costs nothing and a filled-in one is seen.
  const std::string& Text() const;

  std::vector<std::uint8_t> Data;

 private:
  mutable std::string _text;
};

// Bytes read as UTF-8: well-formed sequences are kept, and each maximal ill-formed part becomes
// U+FFFD, as a UTF-8 decoder that does not throw reads it. Any thread.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes);

}  // namespace Mox::Dravel

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/proto_dynamic.h"

namespace Mox::Dravel {

// LZ4 decoding of received payloads whose flag has bit 0 set. Main thread only: the first
// attempt decodes into one shared buffer.
class MsgTransform {
 public:
  static constexpr std::int32_t kFirstAttemptLength = 1048576;
  static constexpr std::int32_t kSecondAttemptLength = 2097152;
  static constexpr std::uint32_t kCompressedFlag = 1;

  // The script error channel's host report (name, message, stack); set by the Lua host.
  using ExceptionReporter = std::function<void(const std::string& name, const std::string& message,
                                               const std::string& stack)>;
  static void SetExceptionReporter(ExceptionReporter reporter);

  // True when the payload was replaced by its decoded bytes.
  static bool tryTransformMsg(ProtoDynamic& message, std::uint32_t protoId);

 private:
  static std::vector<std::uint8_t>& EmptyDecompressBuffer();
};

}  // namespace Mox::Dravel

/*
 * Replaces an LZ4-compressed payload by its decoded bytes in two attempts, first into a reused 1
 * MiB buffer and then into a fresh 2 MiB one. A payload that neither attempt can decode is
 * reported, logged and left as received. The reporter is optional and shared by all callers.
 */
#include "net/msg_transform.h"

#include <string>
#include <utility>

#include <lz4.h>

#include "platform/engine/log.h"

namespace Mox::Dravel {

namespace {

MsgTransform::ExceptionReporter& Reporter() {
  static MsgTransform::ExceptionReporter reporter;
  return reporter;
}

// Gives the decoded size, or a negative number when the input is malformed or exceeds the
// capacity.
int Decode(const std::vector<std::uint8_t>& compressed, std::uint8_t* out, int capacity) {
  return LZ4_decompress_safe(reinterpret_cast<const char*>(compressed.data()),
                             reinterpret_cast<char*>(out), static_cast<int>(compressed.size()),
                             capacity);
}

}  // namespace

void MsgTransform::SetExceptionReporter(ExceptionReporter reporter) {
  Reporter() = std::move(reporter);
}

std::vector<std::uint8_t>& MsgTransform::EmptyDecompressBuffer() {
  static std::vector<std::uint8_t> buffer(kFirstAttemptLength);
  return buffer;
}

bool MsgTransform::tryTransformMsg(ProtoDynamic& message, std::uint32_t protoId) {
  if ((message.flag() & kCompressedFlag) == 0 || !message.buffer()) return false;
  // Refers into the message, so decoding must be finished before SetBuffer replaces these bytes.
  const std::vector<std::uint8_t>& compressed = *message.buffer();

  std::vector<std::uint8_t>& shared = EmptyDecompressBuffer();
  int decoded = Decode(compressed, shared.data(), kFirstAttemptLength);
  if (decoded > 0) {
    message.SetBuffer(std::vector<std::uint8_t>(shared.begin(), shared.begin() + decoded));
    return true;
  }
  // The result does not tell too large from malformed, so both come here; a payload of 1048577
  // decoded bytes succeeds now.
  std::vector<std::uint8_t> larger(kSecondAttemptLength);
  decoded = Decode(compressed, larger.data(), kSecondAttemptLength);
  if (decoded > 0) {
    larger.resize(static_cast<std::size_t>(decoded));
    message.SetBuffer(std::move(larger));
    return true;
  }

  const std::size_t compressedLength = compressed.size();
  if (Reporter()) {
    Reporter()("MsgTransform failed to LZ4-decompress =" + std::to_string(protoId),
               "length=" + std::to_string(compressedLength), "");
  }
  engine::Debug::LogFormat(engine::LogType::Warning,
                           "MsgTransform: failed to LZ4-decompress proto {0}, compressedLen={1}",
                           protoId, compressedLength);
  return false;
}

}  // namespace Mox::Dravel

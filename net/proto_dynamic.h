#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/proto_header.h"

namespace Mox::Dravel {

// A received payload as scripts get it: exactly the payload's bytes, or none when it is empty.
using ProtoPayload = std::optional<std::vector<std::uint8_t>>;

// One received message, reused per message id by its receiver. Filled by the receive worker while
// not in use; read and disposed by the main thread while in use.
class ProtoDynamic : public ProtoBase {
 public:
  // Parses the frame of msgLength bytes at startPos; the receiver has set the id already.
  bool AcceptBuffer(const std::uint8_t* buffer, std::uint32_t startPos, std::uint32_t msgLength);
  // Drops the payload and hands the object back to the receiver.
  void Dispose();

  const ProtoPayload& buffer() const { return _buffer; }
  void SetBuffer(ProtoPayload payload) { _buffer = std::move(payload); }
  bool isUsing() const { return _isUsing.load(std::memory_order_acquire); }
  void SetUsing(bool used) { _isUsing.store(used, std::memory_order_release); }

 private:
  ProtoPayload _buffer;
  std::atomic<bool> _isUsing{false};
};

}  // namespace Mox::Dravel

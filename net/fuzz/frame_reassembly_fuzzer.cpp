// Feeds arbitrary bytes through the receive path of a TCP session without a socket: the input is
// cut into receives of varying size, complete frames are parsed into reused message objects and
// handed over through the ring, as the session and the main thread do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "net/msg_recv_buffer.h"
#include "net/msg_recv_queue.h"
#include "net/proto_dynamic.h"

using Mox::Dravel::MsgRecvBuffer;
using Mox::Dravel::MsgRecvQueue;
using Mox::Dravel::ProtoDynamic;

namespace {

// Checks what the main thread would hand to scripts: the payload is exactly the frame's.
void Drain(MsgRecvQueue& queue) {
  while (std::shared_ptr<ProtoDynamic> message = queue.Pop()) {
    const std::size_t size = message->buffer() ? message->buffer()->size() : 0;
    if (size != message->getDataLength() || (message->buffer() && size == 0)) std::abort();
    message->Dispose();
  }
}

// False once the stream turned invalid, as the session closes then.
bool PushFrames(MsgRecvBuffer& buffer, MsgRecvQueue& queue,
                std::unordered_map<std::uint32_t, std::shared_ptr<ProtoDynamic>>& cache) {
  while (true) {
    const MsgRecvBuffer::FrameState state = buffer.PeekFrame();
    if (state == MsgRecvBuffer::FrameState::Invalid) return false;
    if (state == MsgRecvBuffer::FrameState::NeedMore) return true;
    if (queue.Full()) Drain(queue);
    const std::uint8_t* frame = buffer.data() + buffer.startPos;
    const std::uint32_t id = Mox::Dravel::ReadBigEndian32(frame + 4);
    std::shared_ptr<ProtoDynamic>& cached = cache[id];
    std::shared_ptr<ProtoDynamic> message =
        cached && !cached->isUsing() ? cached : std::make_shared<ProtoDynamic>();
    if (!cached) cached = message;
    message->SetProtoId(id);
    if (!message->AcceptBuffer(buffer.data(), static_cast<std::uint32_t>(buffer.startPos),
                               static_cast<std::uint32_t>(buffer.msgLength))) {
      std::abort();
    }
    if (!queue.Push(message)) std::abort();
    buffer.ConsumeFrame();
    if (queue.Count() > 7) Drain(queue);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto buffer = std::make_unique<MsgRecvBuffer>();
  static auto queue = std::make_unique<MsgRecvQueue>();
  std::unordered_map<std::uint32_t, std::shared_ptr<ProtoDynamic>> cache;
  buffer->Reset();
  std::size_t at = 0;
  while (at < size) {
    // The first byte of each step chooses how much that receive delivers.
    const std::size_t step = 1 + (data[at] % 64) * (data[at] % 64);
    ++at;
    std::span<std::uint8_t> space = buffer->ReceiveSpace();
    const std::size_t count = std::min({step, size - at, space.size()});
    std::memcpy(space.data(), data + at, count);
    at += count;
    buffer->Commit(static_cast<std::int32_t>(count));
    if (!PushFrames(*buffer, *queue, cache)) break;
    if (!buffer->PendingFrameFits()) buffer->_MoveBuffer();
  }
  Drain(*queue);
  queue->Reset();
  return 0;
}

#include "net/msg_recv_queue.h"

#include <utility>

namespace Mox::Dravel {

bool MsgRecvQueue::Push(std::shared_ptr<ProtoDynamic> message) {
  const std::int32_t write = _writeIndex.load(std::memory_order_relaxed);
  const std::int32_t next = (write + 1) % MaxMsgNum;
  if (next == _readIndex.load(std::memory_order_acquire)) return false;
  message->SetUsing(true);
  _msgNode[static_cast<std::size_t>(write)] = std::move(message);
  // The slot and the in-use mark are visible before the index that publishes them.
  _writeIndex.store(next, std::memory_order_release);
  return true;
}

std::shared_ptr<ProtoDynamic> MsgRecvQueue::Pop() {
  std::lock_guard lock(_consumerLock);
  const std::int32_t read = _readIndex.load(std::memory_order_relaxed);
  if (_writeIndex.load(std::memory_order_acquire) == read) return nullptr;
  std::shared_ptr<ProtoDynamic> message = std::move(_msgNode[static_cast<std::size_t>(read)]);
  // Released only after the slot was emptied: the producer may refill it from then on.
  _readIndex.store((read + 1) % MaxMsgNum, std::memory_order_release);
  return message;
}

bool MsgRecvQueue::PauseIfFull() {
  // Only the producer fills the ring, so room seen without the lock is still there.
  if (!Full()) return false;
  std::lock_guard lock(_consumerLock);
  if (!Full()) return false;
  _paused = true;
  return true;
}

bool MsgRecvQueue::TakePause() {
  std::lock_guard lock(_consumerLock);
  return std::exchange(_paused, false);
}

std::int32_t MsgRecvQueue::Count() const {
  const std::int32_t write = _writeIndex.load(std::memory_order_acquire);
  const std::int32_t read = _readIndex.load(std::memory_order_acquire);
  return (write - read + MaxMsgNum) % MaxMsgNum;
}

void MsgRecvQueue::Reset() {
  std::lock_guard lock(_consumerLock);
  const std::int32_t write = _writeIndex.load(std::memory_order_acquire);
  for (std::int32_t slot = _readIndex.load(std::memory_order_relaxed); slot != write;
       slot = (slot + 1) % MaxMsgNum) {
    if (auto& message = _msgNode[static_cast<std::size_t>(slot)]) message->Dispose();
    _msgNode[static_cast<std::size_t>(slot)].reset();
  }
  _writeIndex.store(0, std::memory_order_release);
  _readIndex.store(0, std::memory_order_release);
  _paused = false;
}

}  // namespace Mox::Dravel

/*
 * Each operation holds the mutex only while it appends to the pending batch or swaps it out, so
 * the taker can release the entries without the lock.
 */
#include "platform/lua/reference_queue.h"

#include <utility>

namespace lua {

void ReferenceQueue::QueueReference(int reference) {
  const std::lock_guard lock(mutex_);
  pending_.references.push_back(reference);
}

void ReferenceQueue::QueueKeepAlive(std::shared_ptr<const void> keepAlive) {
  if (!keepAlive) return;
  const std::lock_guard lock(mutex_);
  pending_.keepAlives.push_back(std::move(keepAlive));
}

ReferenceQueue::Batch ReferenceQueue::Take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(pending_, Batch{});
}

}  // namespace lua

/*
 * Runs an operation's work at most once and then raises the callbacks waiting for it. The work
 * reports through Succeed or Fail, which only record the outcome; Run then marks the operation
 * done and raises the callbacks, so they see the final status. Release drops work and callbacks at
 * any point.
 */
#include "platform/catalog/async_operation_handle.h"

#include <algorithm>

namespace catalog::detail {

void OperationState::Run(const std::shared_ptr<OperationState>& self) {
  if (self->done_ || self->running_ || self->released_ || !self->work_) return;
  self->running_ = true;
  // Moved to a local so that a Release from inside the work does not destroy the function while it
  // runs.
  Work work = std::move(self->work_);
  self->work_ = nullptr;
  work(*self);
  self->running_ = false;
  // Set before the callbacks run, so a completion that one of them adds through a handle runs at
  // once.
  self->done_ = true;
  if (self->status_ == AsyncOperationStatus::None) self->Fail("the operation ended without result");
  // A callback may add, remove or release: raise the list as it was when the work ended.
  std::vector<std::pair<int, Callback>> completed = std::move(self->completed_);
  self->completed_.clear();
  for (const auto& [id, callback] : completed) {
    if (self->released_) return;
    callback(self);
  }
  if (self->releaseWhenDone_) self->Release();
}

void OperationState::Succeed(engine::Object* asset) {
  status_ = AsyncOperationStatus::Succeeded;
  asset_ = asset;
}

void OperationState::Succeed(std::shared_ptr<void> result) {
  status_ = AsyncOperationStatus::Succeeded;
  result_ = std::move(result);
}

void OperationState::Fail(std::string error) {
  status_ = AsyncOperationStatus::Failed;
  error_ = std::move(error);
}

int OperationState::AddCompleted(Callback callback) {
  const int id = nextCallbackId_++;
  completed_.emplace_back(id, std::move(callback));
  return id;
}

void OperationState::RemoveCompleted(int id) {
  std::erase_if(completed_, [id](const auto& entry) { return entry.first == id; });
}

void OperationState::Release() {
  released_ = true;
  work_ = nullptr;
  completed_.clear();
}

}  // namespace catalog::detail

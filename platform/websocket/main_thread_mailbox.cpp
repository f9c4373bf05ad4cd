#include "platform/websocket/main_thread_mailbox.h"

#include <exception>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace websocket {

std::shared_ptr<MainThreadMailbox> MainThreadMailbox::Create() {
  std::shared_ptr<MainThreadMailbox> mailbox(new MainThreadMailbox());
  mailbox->engine_ = &engine::Engine::Current();
  // Weak: the step may still run in the frame that closed the mailbox (the engine runs a copy of
  // its steps), and must then find nothing.
  mailbox->frameStep_ = mailbox->engine_->AddFrameStep(
      engine::FramePhase::AfterUpdate, [weak = std::weak_ptr<MainThreadMailbox>(mailbox)] {
        if (std::shared_ptr<MainThreadMailbox> box = weak.lock()) box->RunQueued();
      });
  return mailbox;
}

MainThreadMailbox::~MainThreadMailbox() {
  Close();
}

void MainThreadMailbox::Post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  if (accepting_) queue_.push_back(std::move(action));
}

void MainThreadMailbox::Close() {
  if (closed_) return;
  closed_ = true;
  {
    std::lock_guard lock(mutex_);
    accepting_ = false;
    queue_.clear();
  }
  // An engine that is gone took its steps with it.
  if (engine::Engine::TryCurrent() == engine_) engine_->RemoveFrameStep(frameStep_);
}

void MainThreadMailbox::RunQueued() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (std::function<void()>& action : batch) {
    // An action may close the mailbox (its owner dropped the client): the rest is stale.
    if (closed_) return;
    // One failing action must not take the later events of the frame with it.
    try {
      action();
    } catch (const std::exception& error) {
      engine::Debug::LogException(error);
    }
  }
}

}  // namespace websocket

#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
class Engine;
}

namespace websocket {

// Actions handed from the socket thread to the main thread: queued under a lock and run, in the
// order posted, by the engine's per-frame step after the routines (FramePhase::AfterUpdate).
// Post from any thread; Create and Close on the main thread, with an engine running.
class MainThreadMailbox {
 public:
  static std::shared_ptr<MainThreadMailbox> Create();
  MainThreadMailbox(const MainThreadMailbox&) = delete;
  MainThreadMailbox& operator=(const MainThreadMailbox&) = delete;
  ~MainThreadMailbox();

  // Dropped once the mailbox is closed.
  void Post(std::function<void()> action);
  // Leaves the frame; what is queued, and what an action running now would have run next, is
  // dropped.
  void Close();

 private:
  MainThreadMailbox() = default;
  void RunQueued();

  engine::Engine* engine_ = nullptr;
  int frameStep_ = 0;
  bool closed_ = false;  // main thread
  std::mutex mutex_;
  bool accepting_ = true;
  std::vector<std::function<void()>> queue_;
};

}  // namespace websocket

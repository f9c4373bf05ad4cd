#pragma once

#include <thread>

namespace engine {

// Which thread is the engine's main thread: the one that built the engine and steps its frames.
// Readable from any thread.
class MainThread {
 public:
  static void Set(std::thread::id id);
  static bool IsCurrent();
  static std::thread::id Id();
};

}  // namespace engine

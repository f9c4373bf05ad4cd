#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/engine.h"

namespace engine {

// For tests and tools that wait on real I/O: runs frames of 1/30 s until the condition holds;
// false once the limit has passed without it. Main thread.
inline bool StepUntil(Engine& engine, const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.Step(1.0 / 30);
    std::this_thread::yield();
  }
  return true;
}

// A few more frames, so that anything that would still report has had its chance.
inline void StepFrames(Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) engine.Step(1.0 / 30);
}

}  // namespace engine

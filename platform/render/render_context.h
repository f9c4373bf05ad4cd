#pragma once

#include "platform/render/command_buffer.h"

namespace render {

// Carries out command buffers for the camera being rendered: keyword switches take effect at
// once for every shader; samples and copies draw nothing in this stand-in. Main thread only.
class ScriptableRenderContext {
 public:
  void ExecuteCommandBuffer(const CommandBuffer& buffer);
  // Buffers executed since the pipeline started.
  long executedCount() const { return executedCount_; }

 private:
  long executedCount_ = 0;
};

}  // namespace render

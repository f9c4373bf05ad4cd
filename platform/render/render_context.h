#pragma once

#include "platform/render/command_buffer.h"

namespace render {

// Carries out command buffers for the camera being rendered: keyword switches take effect at
// once for every shader; a copy between two targets with pixels copies them, scaled by nearest
// sample (a material given to it changes nothing: the stand-in runs no shaders); samples draw
// nothing. Main thread only.
class ScriptableRenderContext {
 public:
  void ExecuteCommandBuffer(const CommandBuffer& buffer);
  // Buffers executed since the pipeline started.
  long executedCount() const { return executedCount_; }

 private:
  long executedCount_ = 0;
};

}  // namespace render

#pragma once

#include <vector>

#include "platform/render/render_pass.h"
#include "platform/render/render_target.h"

namespace render {

// Collects the passes of the camera being rendered. Main thread only.
class ScriptableRenderer {
 public:
  // Queues a pass for this camera; passes run sorted by event, equal events in queue order.
  void EnqueuePass(ScriptableRenderPass* pass);

  // The colour target of the camera being rendered.
  const RenderTargetIdentifier& cameraColorTarget() const { return cameraColorTarget_; }

  // For the pipeline: starts a camera, and answers its passes in running order.
  void BeginCamera(RenderTargetIdentifier colorTarget);
  const std::vector<ScriptableRenderPass*>& SortedPasses();

 private:
  RenderTargetIdentifier cameraColorTarget_;
  std::vector<ScriptableRenderPass*> passes_;
};

}  // namespace render

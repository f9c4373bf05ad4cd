/*
 * Gathers the passes of one camera at a time: BeginCamera empties the list, EnqueuePass fills it
 * and SortedPasses orders it in place. The pointers are not owned, so a pass must outlive its use
 * here.
 */
#include "platform/render/scriptable_renderer.h"

#include <algorithm>

#include "platform/render/render_trace.h"

namespace render {

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
  if (pass == nullptr) return;
  Trace("EnqueuePass", pass->passName(), std::to_string(pass->renderPassEvent));
  passes_.push_back(pass);
}

void ScriptableRenderer::BeginCamera(RenderTargetIdentifier colorTarget) {
  cameraColorTarget_ = std::move(colorTarget);
  passes_.clear();
}

const std::vector<ScriptableRenderPass*>& ScriptableRenderer::SortedPasses() {
  std::stable_sort(passes_.begin(), passes_.end(),
                   [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
                     return a->renderPassEvent < b->renderPassEvent;
                   });
  // This refers to the live list, which a later EnqueuePass or BeginCamera changes.
  return passes_;
}

}  // namespace render

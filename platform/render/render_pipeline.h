#pragma once

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/render/render_context.h"
#include "platform/render/renderer_data.h"
#include "platform/render/rendering_data.h"
#include "platform/render/scriptable_renderer.h"

namespace render {

// Renders every camera once per frame, as an after-late-frame hook of the engine that is current
// when it is made, for as long as it lives. Create runs on each of the renderer asset's features,
// in order, when the pipeline takes the asset and before the first frame after each change. One
// frame:
//  1. Create again when the asset changed;
//  2. the volume blend (VolumeStack);
//  3. the enabled base cameras on active objects in creation order, each followed by the live,
//     enabled overlay cameras of its stack; the last of these resolves to the final target.
//     Overlay cameras outside every stack do not render.
// Per camera: its colour target (with AdditionalCameraData's pixels), AddRenderPasses of each
// feature in asset order, then the queued passes' Execute, sorted stably by event. Main thread
// only.
class RenderPipeline {
 public:
  explicit RenderPipeline(RendererData* data);
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  RendererData* rendererData() const { return data_.get(); }
  ScriptableRenderContext& context() { return context_; }

  void Render();

 private:
  void CreateFeaturesIfChanged();
  void RenderCamera(engine::Camera* camera, AdditionalCameraData* data, bool resolveFinalTarget);

  engine::Ref<RendererData> data_;
  int createdAtChange_ = 0;
  ScriptableRenderer renderer_;
  ScriptableRenderContext context_;
  engine::Engine* engine_;
  int frameStep_;
};

}  // namespace render

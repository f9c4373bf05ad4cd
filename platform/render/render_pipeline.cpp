/*
 * Runs the camera frame from a step hooked into the engine. Render brings the features up to date,
 * updates the volumes, then passes each base camera and its overlays to RenderCamera. That fills
 * fresh RenderingData, lets the features enqueue passes and executes them against one shared
 * context.
 */
#include "platform/render/render_pipeline.h"

#include <vector>

#include "platform/render/render_trace.h"
#include "platform/render/volume_stack.h"

namespace render {
namespace {

bool IsOverlay(const AdditionalCameraData* data) {
  return data != nullptr && data->renderType() == CameraRenderType::Overlay;
}

}  // namespace

// Members are initialised in declaration order, so engine_ must stay declared before frameStep_,
// which uses it. The step captures this, so the pipeline must not move while it is registered.
RenderPipeline::RenderPipeline(RendererData* data)
    : data_(data),
      engine_(&engine::Engine::Current()),
      frameStep_(engine_->AddFrameStep(engine::FramePhase::AfterLateUpdate, [this] { Render(); })) {
  CreateFeaturesIfChanged();
}

RenderPipeline::~RenderPipeline() {
  // The engine may be gone before the pipeline. Only the pointers are compared, so engine_ is not
  // dereferenced unless it is still current.
  if (engine::Engine::TryCurrent() == engine_) engine_->RemoveFrameStep(frameStep_);
}

void RenderPipeline::CreateFeaturesIfChanged() {
  RendererData* data = data_.get();
  if (data == nullptr || data->changeCount() == createdAtChange_) return;
  // Stored before the Create calls, so that a change made during one of them shows as a new count
  // and runs Create again next frame.
  createdAtChange_ = data->changeCount();
  for (const auto& feature : data->rendererFeatures()) {
    Trace("Create", feature->name());
    feature->Create();
  }
}

void RenderPipeline::Render() {
  CreateFeaturesIfChanged();
  VolumeManager::instance().Update();
  for (engine::Camera* camera : engine::Camera::allCameras()) {
    AdditionalCameraData* data = AdditionalCameraData::Of(camera);
    if (!camera->isActiveAndEnabled() || IsOverlay(data)) continue;
    // Collected before the base camera renders, because it must know whether overlays follow. With
    // two, the final flag is false, false, true; with none, the base camera gets true.
    std::vector<engine::Camera*> overlays;
    if (data != nullptr) {
      for (engine::Camera* overlay : data->cameraStack()) {
        if (overlay->isActiveAndEnabled() && IsOverlay(AdditionalCameraData::Of(overlay))) {
          overlays.push_back(overlay);
        }
      }
    }
    RenderCamera(camera, data, overlays.empty());
    for (std::size_t i = 0; i < overlays.size(); ++i) {
      RenderCamera(overlays[i], AdditionalCameraData::Of(overlays[i]), i + 1 == overlays.size());
    }
  }
}

void RenderPipeline::RenderCamera(engine::Camera* camera, AdditionalCameraData* data,
                                  bool resolveFinalTarget) {
  RenderingData renderingData;
  CameraData& cameraData = renderingData.cameraData;
  cameraData.camera = camera;
  cameraData.resolveFinalTarget = resolveFinalTarget;
  if (data != nullptr) {
    cameraData.renderType = data->renderType();
    cameraData.isSceneViewCamera = data->isSceneViewCamera();
    cameraData.postProcessEnabled = data->renderPostProcessing();
  }
  Trace("RenderCamera", camera->name(), resolveFinalTarget ? "final" : "intermediate");
  // Must run before colorTarget() below, which would otherwise give a target without pixels on the
  // camera's first frame, or the old ones after a change of screen size.
  if (data != nullptr) data->colorTexture();
  renderer_.BeginCamera(
      data != nullptr ? data->colorTarget()
                      : RenderTargetIdentifier{AdditionalCameraData::kDefaultColorTargetName});
  if (RendererData* asset = data_.get()) {
    for (const auto& feature : asset->rendererFeatures()) {
      Trace("AddRenderPasses", feature->name());
      feature->AddRenderPasses(renderer_, renderingData);
    }
  }
  for (ScriptableRenderPass* pass : renderer_.SortedPasses()) {
    Trace("Execute", pass->passName());
    pass->Execute(context_, renderingData);
  }
}

}  // namespace render

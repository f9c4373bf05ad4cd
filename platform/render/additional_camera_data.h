#pragma once

#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/render_texture.h"
#include "platform/render/render_target.h"

namespace render {

enum class CameraRenderType { Base = 0, Overlay = 1 };

// What the render pipeline keeps per camera, beside the camera on its object. A camera without
// it renders as a base camera without post-processing. Main thread only.
class AdditionalCameraData final : public engine::Component {
 public:
  static constexpr const char* kDefaultColorTargetName = "_CameraColorTexture";

  // The data on the camera's object, or null (also for a camera counted as none).
  static AdditionalCameraData* Of(const engine::Camera* camera);

  CameraRenderType renderType() const { return renderType_; }
  void SetRenderType(CameraRenderType type) { renderType_ = type; }

  // The overlay cameras rendered after this base camera, in order; cameras counted as none are
  // left out.
  std::vector<engine::Camera*> cameraStack() const;
  // Appends the camera unless it is there already.
  void AddToStack(engine::Camera* camera);
  void RemoveFromStack(engine::Camera* camera);

  bool renderPostProcessing() const { return renderPostProcessing_; }
  void SetRenderPostProcessing(bool enabled) { renderPostProcessing_ = enabled; }

  // The editor's scene-view camera: passes for the game's view leave it alone.
  bool isSceneViewCamera() const { return isSceneViewCamera_; }
  void SetIsSceneViewCamera(bool sceneView) { isSceneViewCamera_ = sceneView; }

  // The target the camera renders its colour into before it reaches the screen; without pixels
  // of its own it has colorTexture's once that was made.
  RenderTargetIdentifier colorTarget() const;
  void SetColorTarget(RenderTargetIdentifier target) { colorTarget_ = std::move(target); }
  // The colour target's pixels: the target's own, else an ARGB32 render texture without depth at
  // the screen's size, made on first use and made anew when the screen's size changed. The
  // stand-in draws nothing into it; tests fill it.
  engine::RenderTexture* colorTexture();

 private:
  CameraRenderType renderType_ = CameraRenderType::Base;
  std::vector<engine::Ref<engine::Camera>> cameraStack_;
  bool renderPostProcessing_ = false;
  bool isSceneViewCamera_ = false;
  RenderTargetIdentifier colorTarget_{kDefaultColorTargetName};
  engine::Ref<engine::RenderTexture> screenTexture_;
};

}  // namespace render

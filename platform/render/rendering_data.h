#pragma once

#include "platform/engine/camera.h"
#include "platform/render/additional_camera_data.h"

namespace render {

// The camera being rendered, as passes see it.
struct CameraData {
  engine::Camera* camera = nullptr;
  CameraRenderType renderType = CameraRenderType::Base;
  bool isSceneViewCamera = false;
  bool postProcessEnabled = false;
  // The last camera of its stack (or a base camera without one): it writes the final image.
  bool resolveFinalTarget = false;
};

struct RenderingData {
  CameraData cameraData;
};

}  // namespace render

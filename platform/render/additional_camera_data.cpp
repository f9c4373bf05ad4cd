#include "platform/render/additional_camera_data.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace render {

AdditionalCameraData* AdditionalCameraData::Of(const engine::Camera* camera) {
  if (!engine::Alive(camera) || camera->gameObject() == nullptr) return nullptr;
  AdditionalCameraData* data = camera->gameObject()->GetComponent<AdditionalCameraData>();
  return engine::Alive(data) ? data : nullptr;
}

std::vector<engine::Camera*> AdditionalCameraData::cameraStack() const {
  std::vector<engine::Camera*> live;
  for (const auto& camera : cameraStack_) {
    if (engine::Camera* alive = camera.get()) live.push_back(alive);
  }
  return live;
}

void AdditionalCameraData::AddToStack(engine::Camera* camera) {
  if (!engine::Alive(camera)) return;
  const engine::Ref<engine::Camera> ref(camera);
  if (std::find(cameraStack_.begin(), cameraStack_.end(), ref) == cameraStack_.end()) {
    cameraStack_.push_back(ref);
  }
}

void AdditionalCameraData::RemoveFromStack(engine::Camera* camera) {
  std::erase(cameraStack_, engine::Ref<engine::Camera>(camera));
}

}  // namespace render

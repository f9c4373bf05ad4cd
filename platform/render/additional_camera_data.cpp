/*
 * Finds the extra data beside a camera, keeps its overlay stack and supplies the pixels of its
 * colour target. Stack entries are engine references, so dead cameras stay stored and are filtered
 * out on reading. colorTexture() makes the screen-sized texture that colorTarget() then reports.
 */
#include "platform/render/additional_camera_data.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"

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

RenderTargetIdentifier AdditionalCameraData::colorTarget() const {
  // Without live pixels of its own, the target's name is paired with the screen texture, which is
  // null until colorTexture() has made one.
  if (colorTarget_.texture.get() != nullptr) return colorTarget_;
  return {colorTarget_.name, screenTexture_};
}

engine::RenderTexture* AdditionalCameraData::colorTexture() {
  if (engine::RenderTexture* own = colorTarget_.texture.get()) return own;
  engine::RenderTexture* texture = screenTexture_.get();
  // The sides are clamped before comparing; a screen size outside the clamp's range would
  // otherwise never match, and each call would make a new texture.
  const int width = engine::RenderTexture::ClampedSide(engine::Screen::width());
  const int height = engine::RenderTexture::ClampedSide(engine::Screen::height());
  if (texture != nullptr && texture->width() == width && texture->height() == height) {
    return texture;
  }
  // The old texture is given up here, so callers must not keep the returned pointer across a
  // change of screen size.
  if (texture != nullptr) engine::Destroy(texture);
  texture = engine::Engine::Current().CreateObject<engine::RenderTexture>(colorTarget_.name, width,
                                                                          height, 0);
  screenTexture_ = texture;
  return texture;
}

void AdditionalCameraData::RemoveFromStack(engine::Camera* camera) {
  std::erase(cameraStack_, engine::Ref<engine::Camera>(camera));
}

}  // namespace render

/*
 * Makes, shows and destroys the capture texture together with its UI wrapper, both kept in the
 * class's statics. GenerateFrameTexture has to run before ShowFrame has a picture to hand over,
 * and DestroyFrameTexture clears the pair so that the next generation measures the screen afresh.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "postfx/post_process_manager.h"
#include "ui/toolkit/ui_content_scaler.h"

namespace Mox::Dravel {
namespace {

constexpr const char* kFrameTextureName = "CaptureFrame";

// A screen side in UI units, as a texture side. The clamp comes before the conversion: a float
// beyond int's range does not convert.
int FrameSide(int screenSide, float factor) {
  // A 1920 pixel side at factor 1.5 gives 1280; a side of 0 is raised to 1.
  const float side = static_cast<float>(screenSide) / factor;
  return static_cast<int>(
      std::clamp(side, 1.0f, static_cast<float>(engine::RenderTexture::kMaxSize)));
}

}  // namespace

void PostProcessManager::GenerateFrameTexture() {
  if (texture() != nullptr) return;
  float factor = Loomkit::UIContentScaler::scaleFactor;
  // A factor of 0 or NaN could make the quotient NaN, which the clamp in FrameSide cannot bound.
  if (!std::isfinite(factor) || factor <= 0) factor = 1;
  const int width = FrameSide(engine::Screen::width(), factor);
  const int height = FrameSide(engine::Screen::height(), factor);
  auto* texture = engine::Engine::Current().CreateObject<engine::RenderTexture>(
      kFrameTextureName, width, height, 0, engine::RenderTextureFormat::ARGB32);
  texture_ = texture;
  // The region is built from the truncated integer sides, so it matches the texture exactly.
  nTexture_ = std::make_shared<Loomkit::NTexture>(
      texture, engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
  nTexture_->uvRect = {0, 0, 1, 1};
}

void PostProcessManager::DestroyFrameTexture() {
  engine::RenderTexture* texture = texture_.get();
  if (texture == nullptr) return;
  // Released while the local pointer still reaches it, before the static lets go.
  texture->Release();
  texture_ = nullptr;
  if (nTexture_) {
    nTexture_->Dispose();
    nTexture_.reset();
  }
}

void PostProcessManager::ShowFrame(Loomkit::GLoader* loader) {
  if (loader == nullptr) return;
  loader->SetTexture(nTexture_);
}

}  // namespace Mox::Dravel

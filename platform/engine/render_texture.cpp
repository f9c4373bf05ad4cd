/*
 * Makes a render texture's pixels on demand and frees them on Release; the constructor brings
 * sides and depth into range first.
 */
#include "platform/engine/render_texture.h"

#include <algorithm>

namespace engine {

int RenderTexture::ClampedSide(int side) {
  return std::clamp(side, 1, kMaxSize);
}

RenderTexture::RenderTexture(std::string name, int width, int height, int depth,
                             RenderTextureFormat format)
    : Texture(std::move(name), ClampedSide(width), ClampedSide(height)),
      depth_(std::max(depth, 0)),
      format_(format) {}

void RenderTexture::Create() {
  // Existing pixels must survive, because writablePixels calls this on every access.
  if (created_) return;
  pixels_.assign(static_cast<std::size_t>(width_) * height_ * kBytesPerPixel, 0);
  created_ = true;
}

void RenderTexture::Release() {
  pixels_.clear();
  // clear alone would keep the capacity allocated.
  pixels_.shrink_to_fit();
  created_ = false;
}

std::span<std::uint8_t> RenderTexture::writablePixels() {
  Create();
  return pixels_;
}

}  // namespace engine

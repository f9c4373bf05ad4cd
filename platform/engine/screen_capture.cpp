/*
 * Makes screenshot textures from a picture held in a process-wide optional, or from a black image
 * of the current screen size while that is empty.
 */
#include "platform/engine/screen_capture.h"

#include <optional>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/screen.h"

namespace engine {
namespace {

std::optional<DecodedImage>& ScreenImage() {
  static std::optional<DecodedImage> image;
  return image;
}

}  // namespace

void ScreenCapture::SetScreenImage(DecodedImage image) {
  ScreenImage() = std::move(image);
}

Texture2D* ScreenCapture::CaptureScreenshotAsTexture() {
  if (ScreenImage()) {
    // Passes a copy, so the same picture can be captured again.
    return Engine::Current().CreateObject<Texture2D>("Screenshot", *ScreenImage());
  }
  DecodedImage black{Screen::width(), Screen::height(), {}, {}};
  black.pixels.resize(std::size_t(black.width) * black.height * Texture2D::kBytesPerPixel, 0);
  // Sets each pixel's fourth byte: a 3 by 2 image has 24 bytes, with alpha at 3, 7 and so on up to
  // 23.
  for (std::size_t alpha = 3; alpha < black.pixels.size(); alpha += Texture2D::kBytesPerPixel) {
    black.pixels[alpha] = 255;
  }
  return Engine::Current().CreateObject<Texture2D>("Screenshot", std::move(black));
}

void ScreenCapture::Reset() {
  ScreenImage().reset();
}

}  // namespace engine

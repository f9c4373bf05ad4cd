#pragma once

#include "platform/engine/texture.h"

namespace engine {

// What the display shows, for screenshots. Headless, the picture is the one a test or the demo
// sets; without one it is the screen's size in opaque black. Main thread only.
class ScreenCapture {
 public:
  static void SetScreenImage(DecodedImage image);
  // A new texture object of the picture; the caller destroys it.
  static Texture2D* CaptureScreenshotAsTexture();

  static void Reset();
};

}  // namespace engine

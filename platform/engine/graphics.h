#pragma once

#include "platform/engine/render_texture.h"
#include "platform/engine/texture.h"

namespace engine {

// Drawing outside a camera's frame. Main thread only.
class Graphics {
 public:
  // Copies the source's pixels into the destination, scaled to its size: each destination pixel
  // takes the source pixel under its centre (nearest sample). A source without pixels leaves the
  // destination as it is; a destination that is not created is created first.
  static void Blit(const Texture& source, RenderTexture& destination);
};

}  // namespace engine

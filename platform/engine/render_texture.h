#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/texture.h"

namespace engine {

// Colour formats of a render texture.
enum class RenderTextureFormat { ARGB32 = 0 };

// A texture that passes render into. Its pixels exist while it is created: from its first use (a
// copy into it, or a write) until Release, which lets go of them and keeps the size; the next
// use makes them again. Every format keeps RGBA8 pixels in this stand-in. Main thread only.
class RenderTexture final : public Texture {
 public:
  // The largest side the stand-in makes.
  static constexpr int kMaxSize = 16384;

  // A side as a texture has it: within 1 to kMaxSize.
  static int ClampedSide(int side);

  // Sides are clamped (ClampedSide); a negative depth counts as 0.
  RenderTexture(std::string name, int width, int height, int depth,
                RenderTextureFormat format = RenderTextureFormat::ARGB32);

  // Bits of the depth buffer: 0 for none.
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }

  bool IsCreated() const { return created_; }
  // Makes the pixels (transparent black) unless they exist.
  void Create();
  void Release();
  // The pixels to write, made first when needed.
  std::span<std::uint8_t> writablePixels();

 private:
  int depth_;
  RenderTextureFormat format_;
  bool created_ = false;
};

}  // namespace engine

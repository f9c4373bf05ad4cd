#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// How a texture is sampled between its pixels.
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

// Pixels of an image decoded from PNG or JPEG bytes, or why there are none.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA8, rows top to bottom
  std::string error;

  bool ok() const { return error.empty(); }
};

// What the UI and materials show: a size and RGBA8 pixels, rows top to bottom. Main thread only.
class Texture : public Object {
 public:
  static constexpr int kBytesPerPixel = 4;

  int width() const { return width_; }
  int height() const { return height_; }
  std::span<const std::uint8_t> pixels() const { return pixels_; }

 protected:
  Texture(std::string name, int width, int height)
      : Object(std::move(name)), width_(width), height_(height) {}

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// A texture made from image bytes or filled in memory.
class Texture2D final : public Texture {
 public:
  // A texture of the given size with every pixel transparent black.
  Texture2D(std::string name, int width, int height);
  Texture2D(std::string name, DecodedImage image);

  static DecodedImage Decode(std::span<const std::uint8_t> encoded);

  // Takes the size and pixels of the decoded bytes; on failure the texture keeps its contents
  // and the returned text says why.
  std::string LoadImage(std::span<const std::uint8_t> encoded);
  // Pixels as PNG bytes.
  std::vector<std::uint8_t> EncodeToPNG() const;
};

}  // namespace engine

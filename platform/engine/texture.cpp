/*
 * Moves images between encoded bytes and RGBA8 pixels with the stb libraries. Decode does the
 * reading and its checks, LoadImage applies a successful result to an existing texture, and
 * EncodeToPNG goes the other way.
 */
#include "platform/engine/texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <memory>

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height)
    : Texture(std::move(name), width, height) {
  // Widening before multiplying keeps the product out of int range limits, and resize zero-fills:
  // 3 x 2 gives 24 zero bytes.
  pixels_.resize(static_cast<std::size_t>(width) * height * kBytesPerPixel);
}

Texture2D::Texture2D(std::string name, DecodedImage image)
    : Texture(std::move(name), image.width, image.height) {
  pixels_ = std::move(image.pixels);
}

DecodedImage Texture2D::Decode(std::span<const std::uint8_t> encoded) {
  DecodedImage image;
  // stb takes the length as an int, so a larger buffer is refused before the cast.
  if (encoded.empty() || encoded.size() > INT_MAX) {
    image.error = "no image bytes";
    return image;
  }
  int channels = 0;
  // Asking for four channels makes stb expand grey or RGB input to RGBA; channels receives the
  // file's own count.
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &image.width,
                            &image.height, &channels, kBytesPerPixel),
      stbi_image_free);
  if (!decoded) {
    // Clears any size stb wrote before it failed.
    image = {};
    image.error = std::string("not a PNG or JPEG image: ") + stbi_failure_reason();
    return image;
  }
  const std::size_t size = static_cast<std::size_t>(image.width) * image.height * kBytesPerPixel;
  image.pixels.assign(decoded.get(), decoded.get() + size);
  return image;
}

std::string Texture2D::LoadImage(std::span<const std::uint8_t> encoded) {
  DecodedImage image = Decode(encoded);
  if (!image.ok()) return image.error;
  width_ = image.width;
  height_ = image.height;
  pixels_ = std::move(image.pixels);
  return {};
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<std::uint8_t> png;
  if (width_ <= 0 || height_ <= 0) return png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // stb may deliver the PNG in several pieces, so each is appended.
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
      },
      &png, width_, height_, kBytesPerPixel, pixels_.data(), width_ * kBytesPerPixel);
  return png;
}

}  // namespace engine

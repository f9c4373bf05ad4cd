/*
 * Scales an image on the CPU by walking the destination pixels and copying one whole source pixel
 * into each, with both images stored as rows without padding.
 */
#include "platform/engine/graphics.h"

#include <algorithm>
#include <cstdint>

namespace engine {

void Graphics::Blit(const Texture& source, RenderTexture& destination) {
  const std::span<const std::uint8_t> from = source.pixels();
  const auto sourceWidth = static_cast<std::int64_t>(source.width());
  const auto sourceHeight = static_cast<std::int64_t>(source.height());
  // Checked before the destination is touched. A pixel buffer shorter than the size promises
  // counts as no pixels, since the loop would read past its end.
  if (sourceWidth <= 0 || sourceHeight <= 0 ||
      from.size() <
          static_cast<std::size_t>(sourceWidth * sourceHeight * Texture::kBytesPerPixel)) {
    return;
  }
  const std::span<std::uint8_t> to = destination.writablePixels();
  const std::int64_t width = destination.width();
  const std::int64_t height = destination.height();
  for (std::int64_t y = 0; y < height; ++y) {
    // The centre of row y, (y + 0.5) / height, in source rows; in integers to stay exact.
    const std::int64_t sourceY =
        std::min((2 * y + 1) * sourceHeight / (2 * height), sourceHeight - 1);
    for (std::int64_t x = 0; x < width; ++x) {
      // Shrinking 4 columns to 2 gives 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3; widening 2 to 4 gives 0,
      // 0, 1, 1.
      const std::int64_t sourceX =
          std::min((2 * x + 1) * sourceWidth / (2 * width), sourceWidth - 1);
      std::copy_n(from.begin() + (sourceY * sourceWidth + sourceX) * Texture::kBytesPerPixel,
                  Texture::kBytesPerPixel, to.begin() + (y * width + x) * Texture::kBytesPerPixel);
    }
  }
}

}  // namespace engine

#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ui/toolkit/hit_test.h"

namespace Loomkit {

// The opacity bits of one image, one bit per mask cell, row after row, the lowest bit first. A
// mask from a pixel pack stores its bytes from byte `pixelsOffset` on; a mask from a package's
// own data starts at `pixelsOffset` within `pixels`. Read-only once built; main thread.
struct PixelHitTestData {
  int pixelWidth = 0;
  float scale = 1;
  std::vector<std::uint8_t> pixels;
  int pixelsLength = 0;
  int pixelsOffset = 0;
};

// A touch area that answers only where its mask is set, for a point in the object's content
// rectangle. Main thread only.
class PixelHitTest : public IHitTest {
 public:
  PixelHitTest(std::shared_ptr<const PixelHitTestData> data, int offsetX, int offsetY,
               float sourceWidth, float sourceHeight, bool custom)
      : offsetX(offsetX),
        offsetY(offsetY),
        sourceWidth(sourceWidth),
        sourceHeight(sourceHeight),
        custom(custom),
        _data(std::move(data)) {}

  // (x, y) in a content rectangle of `width` x `height` whose origin is its top-left corner.
  bool HitTest(float width, float height, float x, float y) const override;

  const PixelHitTestData& data() const { return *_data; }

  int offsetX;
  int offsetY;
  float sourceWidth;
  float sourceHeight;
  // The mask comes from a pixel pack rather than from a package's own data.
  bool custom;

 private:
  // Cell numbers from here on lie beyond any mask's bytes, so they miss without integer overflow.
  static constexpr double kCellsBeyondAnyMask = 0x1p40;

  // Shared: the toolkit hands one package mask to every image instance cut from it.
  std::shared_ptr<const PixelHitTestData> _data;
};

// Inline: a source file of this name would be taken for the folder's tests.
inline bool PixelHitTest::HitTest(float width, float height, float x, float y) const {
  // Written so that NaN fails every test.
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return false;
  const PixelHitTestData& mask = *_data;
  // A pack mask is already in cells; a package's own mask is scaled from its source size.
  const float k = custom ? 1.0f : static_cast<float>(mask.pixelWidth) / (sourceWidth * mask.scale);
  const float column =
      std::floor(k * (mask.scale * (x * sourceWidth / width - static_cast<float>(offsetX))));
  const float row =
      std::floor(k * (mask.scale * (y * sourceHeight / height - static_cast<float>(offsetY))));
  if (!(column >= 0 && row >= 0 && column < static_cast<float>(mask.pixelWidth))) return false;
  const double cellNumber = static_cast<double>(row) * mask.pixelWidth + column;
  if (!(cellNumber < kCellsBeyondAnyMask)) return false;
  const auto cell = static_cast<std::int64_t>(cellNumber);
  const std::int64_t byte = cell / 8;
  const std::int64_t index = custom ? byte - mask.pixelsOffset : mask.pixelsOffset + byte;
  const bool stored = custom ? index >= 0 && index < mask.pixelsLength : byte < mask.pixelsLength;
  // The bytes come from files: an index past the bytes held misses instead of reading beyond.
  if (!stored || index < 0 || index >= static_cast<std::int64_t>(mask.pixels.size())) {
    return false;
  }
  return (mask.pixels[static_cast<std::size_t>(index)] >> (cell % 8) & 1) != 0;
}

}  // namespace Loomkit

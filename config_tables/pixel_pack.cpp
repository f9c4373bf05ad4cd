#include "config_tables/pixel_pack.h"

#include <memory>
#include <string>
#include <vector>

#include "config_tables/schema/flat_pixels_generated.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

// The bytes arrive by hot update like the tables, so they are verified before any read.
bool IsPixelPack(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof(flatbuffers::uoffset_t) ||
      bytes.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) {
    return false;
  }
  flatbuffers::Verifier verifier(bytes.data(), bytes.size());
  return VerifyFlatPixelsLoaderBuffer(verifier);
}

Loomkit::PixelHitTest Record(const texture& mask) {
  auto data = std::make_shared<Loomkit::PixelHitTestData>();
  data->pixelWidth = mask.width();
  data->scale = 1.0f / static_cast<float>(mask.scale());
  if (const auto* pixels = mask.pixels(); pixels != nullptr) {
    data->pixels.assign(pixels->begin(), pixels->end());
  }
  data->pixelsLength = static_cast<int>(data->pixels.size());
  data->pixelsOffset = mask.offset();
  return Loomkit::PixelHitTest(std::move(data), 0, 0, mask.swidth(), mask.sheight(), true);
}

}  // namespace

std::optional<PixelPack::Masks> PixelPack::Read(std::span<const std::uint8_t> bytes,
                                                std::string_view packKey) {
  if (!IsPixelPack(bytes)) return std::nullopt;
  Masks masks;
  const auto* textures = GetFlatPixelsLoader(bytes.data())->textures();
  if (textures == nullptr) return masks;
  for (const texture* mask : *textures) {
    if (mask->name() == nullptr) {
      engine::Debug::LogWarning(engine::Format(kUnnamedMaskLog, packKey));
      continue;
    }
    const std::string_view name = mask->name()->string_view();
    // A scale of 0 would make every cell's size infinite.
    if (mask->scale() == 0) {
      engine::Debug::LogWarning(engine::Format(kZeroScaleLog, name, packKey));
      continue;
    }
    // The first mask of a name wins; later ones are not even copied.
    if (masks.contains(name)) continue;
    masks.emplace(std::string(name), Record(*mask));
  }
  return masks;
}

}  // namespace Mox::Dravel

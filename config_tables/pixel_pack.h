#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "ui/toolkit/pixel_hit_test.h"

namespace Mox::Dravel {

// Reads a pixel pack, the opacity masks of many images, into the toolkit's hit-test records by
// image name. Main thread only (it logs).
class PixelPack {
 public:
  using Masks = std::map<std::string, Loomkit::PixelHitTest, std::less<>>;

  // Logged for a mask that cannot be used: a mask without a name, or one whose scale is 0.
  static constexpr const char* kUnnamedMaskLog = "PixelPack: {0} holds a mask without a name";
  static constexpr const char* kZeroScaleLog = "PixelPack: mask {0} of {1} has scale 0";

  // The masks of the pack in `bytes` (named `packKey` in the log), the first mask of a name
  // winning; nothing when the bytes are not a pack.
  static std::optional<Masks> Read(std::span<const std::uint8_t> bytes, std::string_view packKey);
};

}  // namespace Mox::Dravel

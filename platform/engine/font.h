#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// A font as its encoded file bytes (".ttf" or ".otf"); nothing is rasterised headless. Main
// thread only.
class Font final : public Object {
 public:
  Font(std::string name, std::vector<std::uint8_t> bytes)
      : Object(std::move(name)), bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// An asset holding a file's bytes: scripts, configuration tables, JSON descriptions.
class TextAsset final : public Object {
 public:
  TextAsset(std::string name, std::vector<std::uint8_t> bytes)
      : Object(std::move(name)), bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine

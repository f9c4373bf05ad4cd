#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// A sound as its encoded file bytes (nothing plays headless). Main thread only.
class AudioClip final : public Object {
 public:
  AudioClip(std::string name, std::vector<std::uint8_t> bytes)
      : Object(std::move(name)), bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  bool audioDataLoaded() const { return loaded_; }
  // Frees the sample data; the clip object stays. False when it was unloaded already.
  bool UnloadAudioData() {
    if (!loaded_) return false;
    bytes_.clear();
    bytes_.shrink_to_fit();
    loaded_ = false;
    return true;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  bool loaded_ = true;
};

}  // namespace engine

/*
 * Holds the toolkit's default font and button sound settings as mutable inline statics, so every
 * includer reads and changes the same values.
 */
#pragma once

#include <memory>
#include <string>

#include "ui/toolkit/n_audio_clip.h"

namespace Loomkit {

// Toolkit-wide settings. Main thread only.
class UIConfig {
 public:
  static constexpr const char* kDefaultFontName = "Arial";

  static inline std::string defaultFont = kDefaultFontName;
  static inline std::shared_ptr<NAudioClip> buttonSound;
  static inline float buttonSoundVolumeScale = 1;
};

}  // namespace Loomkit

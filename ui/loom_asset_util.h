#pragma once

#include <string>

#include "core/framework_delegates.h"

namespace Mox::Dravel {

// Fonts and the default button sound of the UI toolkit, loaded through the asset facade. A
// font is known by its file name without folder and extension. Main thread only.
class LOOMAssetUtil {
 public:
  static void SetDefaultFont(const std::string& path);
  // Registers the font once it arrived, then onComplete(true); onComplete(false) when it did
  // not. onComplete may be none.
  static void RegisterFont(const std::string& path, const ActionBool& onComplete);
  // RegisterFont without a completion: a failed load registers nothing, so a font of that name
  // registered before stays.
  static void RegisterFontSync(const std::string& path);
  // The button sound becomes the clip once it arrived; without one the sound stays.
  static void SetDefaultAudio(const std::string& path);

  static std::string FontName(const std::string& path);
};

}  // namespace Mox::Dravel

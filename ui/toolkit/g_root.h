#pragma once

#include <memory>

#include "ui/toolkit/g_component.h"

namespace Loomkit {

class Window;

// The UI's root object, made with the stage on first use: the size of the stage in UI units
// (the stage size over the content scale factor, rounded up), scaled by that factor. Its empty
// space lets touches through. Main thread only.
class GRoot : public GComponent {
 public:
  GRoot();

  static GRoot& inst();
  static const std::shared_ptr<GRoot>& sharedInst();

  void ApplyContentScaleFactor();
  void ShowWindow(const std::shared_ptr<Window>& window);
  void HideWindow(Window* window);
};

}  // namespace Loomkit

#pragma once

#include <memory>

#include "ui/toolkit/g_component.h"

namespace Loomkit {

class Window;

// The UI's root object, made with the stage on first use: the size of the stage in UI units
// (the stage size over the content scale factor, less the insets on both sides, rounded up),
// scaled by that factor. Its empty space lets touches through. Main thread only.
class GRoot : public GComponent {
 public:
  GRoot();

  static GRoot& inst();
  static const std::shared_ptr<GRoot>& sharedInst();

  void ApplyContentScaleFactor();

  // The inset on the left and on the right, in UI units.
  float leftOffset() const { return leftOffset_; }
  void SetLeftOffset(float value);
  // The inset at the top and at the bottom, in screen pixels; the content scaler fits the UI to
  // the height between them.
  float physicalTopOffset() const { return physicalTopOffset_; }
  void SetPhysicalTopOffset(float value);
  // The top inset in UI units.
  float topOffset() const;

  void ShowWindow(const std::shared_ptr<Window>& window);
  void HideWindow(Window* window);

 private:
  float leftOffset_ = 0;
  float physicalTopOffset_ = 0;
};

}  // namespace Loomkit

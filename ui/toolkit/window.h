#pragma once

#include <memory>

#include "ui/toolkit/g_component.h"

namespace Loomkit {

// A component shown on the root above the rest: its content pane is a component of its own.
class Window : public GComponent {
 public:
  Window() { compType = CompType::Window; }

  GComponent* contentPane() const { return contentPane_.get(); }
  // The pane becomes the window's child and gives the window its size.
  void SetContentPane(const std::shared_ptr<GComponent>& pane);
  void Show();
  void Hide();
  bool isShowing() const { return parent() != nullptr; }

 private:
  std::shared_ptr<GComponent> contentPane_;
};

}  // namespace Loomkit

/*
 * Swaps a window's content pane, sizing the window to the new one, and leaves showing and hiding
 * to the shared GRoot.
 */
#include "ui/toolkit/window.h"

#include "ui/toolkit/g_root.h"

namespace Loomkit {

void Window::SetContentPane(const std::shared_ptr<GComponent>& pane) {
  if (contentPane_ == pane) return;
  if (contentPane_) RemoveChild(contentPane_.get());
  contentPane_ = pane;
  if (!pane) return;
  AddChildAt(pane, 0);
  SetSize(pane->width(), pane->height());
}

// The window must be owned by a shared_ptr, or shared_from_this throws.
void Window::Show() {
  GRoot::inst().ShowWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::Hide() {
  GRoot::inst().HideWindow(this);
}

}  // namespace Loomkit

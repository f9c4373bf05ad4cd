/*
 * Keeps a scroll position inside the content: the setters lead into Apply, which clamps and stores
 * the position before it tells the owner and the onScroll listeners, so they read the new values.
 */
#include "ui/toolkit/scroll_pane.h"

#include <algorithm>

#include "ui/toolkit/g_component.h"

namespace Loomkit {

float ScrollPane::viewWidth() const {
  const Margin& margin = owner_->margin();
  return std::max(0.0f, owner_->width() - margin.left - margin.right);
}

float ScrollPane::viewHeight() const {
  const Margin& margin = owner_->margin();
  return std::max(0.0f, owner_->height() - margin.top - margin.bottom);
}

void ScrollPane::SetContentSize(float width, float height) {
  contentWidth_ = width;
  contentHeight_ = height;
  // A shrunk content may leave the position past its end.
  Apply(posX_, posY_);
}

void ScrollPane::SetPosX(float x) {
  Apply(x, posY_);
}

void ScrollPane::SetPosY(float y) {
  Apply(posX_, y);
}

void ScrollPane::Apply(float x, float y) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow when
  // the content is smaller than the view. Content 500 wide in a view of 200 stops at 300.
  x = std::clamp(x, 0.0f, std::max(0.0f, contentWidth_ - viewWidth()));
  y = std::clamp(y, 0.0f, std::max(0.0f, contentHeight_ - viewHeight()));
  if (x == posX_ && y == posY_) return;
  posX_ = x;
  posY_ = y;
  owner_->UpdateContainerPosition();
  owner_->HandleScroll();
  onScroll.Call();
}

}  // namespace Loomkit

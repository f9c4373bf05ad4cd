#pragma once

#include "ui/toolkit/event_dispatcher.h"

namespace Loomkit {

class GComponent;

// The scrolling view of a component: a view the size of the component less its margin over a
// content area; the scroll position moves the inner container. Main thread only.
class ScrollPane : public EventDispatcher {
 public:
  explicit ScrollPane(GComponent* owner) : owner_(owner) {}

  float viewWidth() const;
  float viewHeight() const;
  float contentWidth() const { return contentWidth_; }
  float contentHeight() const { return contentHeight_; }
  void SetContentSize(float width, float height);
  float posX() const { return posX_; }
  float posY() const { return posY_; }
  // Clamped to the content; raises onScroll when it moved.
  void SetPosX(float x);
  void SetPosY(float y);
  void ScrollTop() { SetPosY(0); }
  void ScrollBottom() { SetPosY(contentHeight_); }

  EventListener onScroll{this, "onScroll"};

 private:
  void Apply(float x, float y);

  GComponent* owner_;
  float contentWidth_ = 0, contentHeight_ = 0;
  float posX_ = 0, posY_ = 0;
};

}  // namespace Loomkit

#pragma once

#include <memory>
#include <string>

#include "ui/toolkit/g_object.h"

namespace Loomkit {

// A drawn shape, or a native display object given in its place (an engine object in a
// GoWrapper, say).
class GGraph : public GObject {
 public:
  GGraph() { SetDisplayObject(std::make_shared<Shape>()); }

  // The shape, or null once a native object took its place.
  Shape* shape() const { return dynamic_cast<Shape*>(displayObject()); }
  void DrawRect(float width, float height, float lineSize, engine::Color lineColor,
                engine::Color fillColor) {
    SetSize(width, height);
    if (Shape* drawn = shape()) drawn->DrawRect(lineSize, lineColor, fillColor);
  }
  engine::Color color() const { return shape() ? shape()->fillColor : engine::Color{}; }
  // The previous display object is disposed; the new one takes its place in the parent.
  void SetNativeObject(std::shared_ptr<DisplayObject> displayObject) {
    SetDisplayObject(std::move(displayObject));
  }

  // The asset key of the particle template the graph hosts; empty when none.
  std::string particlePath;
  // The UI root's particle pass: HandleSort.
  void InternalUpdate() { HandleSort(); }
  // The hosted instance's sorting group (added when missing) takes the sorting order of its
  // mesh renderer, and over that of its particle renderer.
  void HandleSort();
};

}  // namespace Loomkit

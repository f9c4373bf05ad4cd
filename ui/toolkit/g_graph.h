#pragma once

#include <memory>
#include <string>

#include "core/framework_delegates.h"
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
  // Hosts an instance of the particle template in a GoWrapper that replaces the graph's display
  // object, registers the graph with the UI root's particle pass, then onComplete(instance,
  // wrapper). The previous template's key is given back first. Content not downloaded, a failed
  // instantiation (its key then counts nothing), or an instance arriving after the graph was
  // disposed, asked again or reset with the UI root (that instance is destroyed) gives
  // onComplete(null, null). A load whose last reference was given back before it ended is not
  // answered by the facade, so neither is its request.
  void AddParticle(const std::string& particlePath,
                   const Mox::Dravel::AddParticleCallback& onComplete);
  // Leaves the UI root's particle pass (giving the template's key back), then goes as any
  // toolkit object.
  void Dispose() override;
  // The UI root's particle pass: HandleSort.
  void InternalUpdate() { HandleSort(); }
  // The hosted instance's sorting group (added when missing) takes the sorting order of its
  // mesh renderer, and over that of its particle renderer.
  void HandleSort();

 private:
  // Through the UI root when there is one; without one, the key is given back here.
  void RemoveFromParticlePass();

  // Tells an arriving instance whether it is still the one last asked for.
  int particleRequest_ = 0;
};

}  // namespace Loomkit

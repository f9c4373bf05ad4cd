#pragma once

namespace Loomkit {

// A touch area narrower than an object's rectangle: asked with a point in the object's content
// rectangle of `width` x `height`, origin top left.
class IHitTest {
 public:
  virtual ~IHitTest() = default;
  virtual bool HitTest(float width, float height, float x, float y) const = 0;
};

}  // namespace Loomkit

#pragma once

#include <string>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace engine {

// A rectangle of a texture, in pixels from the texture's lower left corner. Main thread only.
class Sprite final : public Object {
 public:
  Sprite(std::string name, Ref<Texture2D> texture, Rect rect)
      : Object(std::move(name)), texture_(std::move(texture)), rect_(rect) {}

  Texture2D* texture() const { return texture_.get(); }
  Rect rect() const { return rect_; }

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
};

}  // namespace engine

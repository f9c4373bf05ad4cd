#pragma once

#include <memory>

#include "ui/toolkit/g_object.h"
#include "ui/toolkit/n_texture.h"

namespace Loomkit {

// A picture: an Image display object showing a texture (a package image, or any NTexture).
class GImage : public GObject {
 public:
  GImage() { SetDisplayObject(std::make_shared<Image>()); }

  Image* image() const { return static_cast<Image*>(displayObject()); }
  engine::Color color() const { return image()->color; }
  void SetColor(engine::Color color) { image()->color = color; }
  const std::shared_ptr<NTexture>& texture() const { return image()->texture; }
  void SetTexture(std::shared_ptr<NTexture> texture) { image()->texture = std::move(texture); }
};

}  // namespace Loomkit

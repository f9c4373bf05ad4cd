/*
 * Describes the UI graphic classes to the reflection registry, each with its direct base and its
 * own fields, so that inherited ones such as color are listed once, on the class that declares
 * them.
 */
#include "platform/engine/ui_graphic_types.h"

#include "platform/engine/engine_types.h"
#include "platform/engine/ui_graphic.h"

namespace engine {

void RegisterUiGraphicTypes(reflect::Registry& registry) {
  reflect::Class<UIBehaviour>("engine.UIBehaviour", registry).Base<Behaviour>();
  reflect::Class<Graphic>("engine.Graphic", registry)
      .Base<UIBehaviour>()
      .Field("color", &Graphic::color);
  reflect::Class<MaskableGraphic>("engine.MaskableGraphic", registry)
      .Base<Graphic>()
      .Field("maskable", &MaskableGraphic::maskable);
  // Image and Text are registered with a constructor; the three classes above them are not.
  reflect::Class<Image>("engine.Image", registry)
      .Base<MaskableGraphic>()
      .Constructor<>()
      .Field("sprite", &Image::sprite)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount);
  reflect::Class<Text>("engine.Text", registry)
      .Base<MaskableGraphic>()
      .Constructor<>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize);
}

}  // namespace engine

/*
 * Describes three engine components to the reflection registry, each under a "Vexel." name with
 * its base class and a default constructor, so they can be created from data.
 */
#include "effects/vexel_component_types.h"

#include "effects/add_camera_component.h"
#include "effects/update_loom.h"
#include "effects/vexel_preview_util.h"
#include "platform/engine/engine_types.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterVexelComponentTypes(reflect::Registry& registry) {
  reflect::Class<AddCameraComponent>("Vexel.AddCameraComponent", registry)
      .Base<engine::Behaviour>()
      .Constructor<>();
  reflect::Class<UpdateLoom>("Vexel.UpdateLoom", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("rotationCount", &UpdateLoom::rotationCount);
  // The quoted names are separate from the members they are bound to, so renaming a member alone
  // leaves its registered name unchanged.
  reflect::Class<VexelPreviewUtil>("Vexel.VexelPreviewUtil", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("parentEffect", &VexelPreviewUtil::parentEffect)
      .Field("effectList", &VexelPreviewUtil::effectList)
      .Field("frameId", &VexelPreviewUtil::frameId)
      .Field("pauseFrameId", &VexelPreviewUtil::pauseFrameId);
}

}  // namespace Vexel

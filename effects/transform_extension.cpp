/*
 * Builds a path of names by walking up from a transform and putting each parent's name in front.
 */
#include "effects/transform_extension.h"

#include "platform/engine/game_object.h"

namespace Vexel {

std::string TransformExtension::GetRoute(const engine::Transform& transform,
                                         const engine::Transform* rootParent,
                                         std::string_view splitter) {
  if (&transform == rootParent) return "";
  std::string route = transform.name();
  // For grandchild below top, child is prepended and the loop ends at top, which is left out.
  for (const engine::Transform* parent = transform.parent();
       parent != nullptr && parent != rootParent; parent = parent->parent()) {
    route = parent->name() + std::string(splitter) + route;
  }
  return route;
}

}  // namespace Vexel

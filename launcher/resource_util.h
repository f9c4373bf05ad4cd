#pragma once

#include <string>
#include <string_view>

namespace engine {
class AnimationClip;
class AnimatorOverrideController;
class Object;
}  // namespace engine

namespace Mox::Dravel {

// Type and liveness tests on engine objects, and clip overrides. Main thread only.
class ResourceUtil {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.ResourceUtil";

  // Exists and has not been destroyed.
  static bool isValid(engine::Object* obj);
  // A live scene object: not a component, not an asset.
  static bool isSceneObject(engine::Object* obj);
  // In the override controller, `clip` plays for the base clip named `name`. Throws
  // std::invalid_argument without a controller.
  static void addClipToController(engine::AnimatorOverrideController* controller,
                                  engine::AnimationClip* clip, const std::string& name);
};

}  // namespace Mox::Dravel

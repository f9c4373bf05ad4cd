/*
 * Stateless checks on engine objects, and a guarded clip override; the scene-object test builds on
 * the liveness test.
 */
#include "launcher/resource_util.h"

#include <stdexcept>

#include "platform/engine/animator_override_controller.h"
#include "platform/engine/game_object.h"

namespace Mox::Dravel {

bool ResourceUtil::isValid(engine::Object* obj) {
  return engine::Alive(obj);
}

bool ResourceUtil::isSceneObject(engine::Object* obj) {
  // Liveness comes first: `dynamic_cast` reads the object, so a destroyed one must be ruled out
  // before it.
  return isValid(obj) && dynamic_cast<engine::GameObject*>(obj) != nullptr;
}

void ResourceUtil::addClipToController(engine::AnimatorOverrideController* controller,
                                       engine::AnimationClip* clip, const std::string& name) {
  if (controller == nullptr) throw std::invalid_argument("addClipToController: no controller");
  controller->SetClip(name, clip);
}

}  // namespace Mox::Dravel

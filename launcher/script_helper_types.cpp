/*
 * Describes the launcher's helper classes to the reflection registry under the names scripts use.
 * Most entries point straight at the C++ function. Those that take a callback, and the loading
 * call with its optional lists, go through small lambdas that turn Lua-side argument types into
 * the ones the helpers expect. One public function runs both registration steps against the
 * registry it is handed.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/launcher_layer.h"
#include "launcher/launcher_types.h"
#include "launcher/particle_system_util.h"
#include "launcher/physics_util.h"
#include "launcher/resource_util.h"
#include "launcher/timeline_util.h"
#include "platform/engine/animator_override_controller.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/particle_system.h"
#include "platform/lua/lua_delegate.h"
#include "platform/sequencer/director.h"

namespace Mox::Dravel {
namespace {

using Names = std::optional<std::vector<std::string>>;

// An empty delegate becomes a null Action, not an Action wrapped around an empty delegate, so a
// null test on the Action still tells that no callback was given.
LauncherLayer::Action ActionOf(const lua::Delegate<void()>& callback) {
  return callback ? LauncherLayer::Action(callback) : nullptr;
}

// Reflection knows the members by the strings given here, so renaming a C++ member leaves its
// registered name as it was, while changing a string changes what lookups by name must use.
void RegisterLauncherLayer(reflect::Registry& registry) {
  reflect::Class<LauncherLayer>(std::string(LauncherLayer::kTypeName), registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("bgImg", &LauncherLayer::bgImg)
      .Field("loadingBar", &LauncherLayer::loadingBar)
      .Field("loadingText", &LauncherLayer::loadingText)
      .Field("verText", &LauncherLayer::verText)
      // The template sets it, so it is a field; scripts have no use for it.
      .Field("proRoot", &LauncherLayer::proRoot)
      .StaticMethod("Show", &LauncherLayer::Show)
      // A missing list counts as empty.
      .StaticMethod("ShowLoading",
                    [](engine::Object* parent, Names globalPack, Names preloadPack,
                       Names preloadLayer, Names preloadAsset, Names preloadFont,
                       lua::Delegate<void()> callback, bool autoRelease) {
                      // Names in this file is the optional list, LauncherLayer::Names the plain
                      // one used as the fallback. The five lists share a type, so a swapped pair
                      // would still compile: keep them in the order of the lambda's parameters.
                      LauncherLayer::ShowLoading(parent,
                                                 globalPack.value_or(LauncherLayer::Names{}),
                                                 preloadPack.value_or(LauncherLayer::Names{}),
                                                 preloadLayer.value_or(LauncherLayer::Names{}),
                                                 preloadAsset.value_or(LauncherLayer::Names{}),
                                                 preloadFont.value_or(LauncherLayer::Names{}),
                                                 ActionOf(callback), autoRelease);
                    })
      .StaticMethod(
          "setCallback",
          [](lua::Delegate<void()> callback) { LauncherLayer::setCallback(ActionOf(callback)); })
      .StaticMethod("DestroyLauncher", &LauncherLayer::DestroyLauncher);
}

void RegisterHelpers(reflect::Registry& registry) {
  reflect::Class<ParticleSystemUtil>(std::string(ParticleSystemUtil::kTypeName), registry)
      .StaticMethod("SetStartColor", &ParticleSystemUtil::SetStartColor);
  reflect::Class<PhysicsUtil>(std::string(PhysicsUtil::kTypeName), registry)
      .StaticMethod("GetRaycastTransform", &PhysicsUtil::GetRaycastTransform)
      .StaticMethod("GetRaycastDistance", &PhysicsUtil::GetRaycastDistance);
  reflect::Class<ResourceUtil>(std::string(ResourceUtil::kTypeName), registry)
      .StaticMethod("isValid", &ResourceUtil::isValid)
      .StaticMethod("isSceneObject", &ResourceUtil::isSceneObject)
      .StaticMethod("addClipToController", &ResourceUtil::addClipToController);
  reflect::Class<TimelineUtil>(std::string(TimelineUtil::kTypeName), registry)
      .StaticMethod("RegisterSignalCallback", [](sequencer::Director* director,
                                                 lua::Delegate<void(std::string)> callback) {
        // A std::function built around an empty delegate object would test as set. Passing nullptr
        // instead keeps the callback's own null test in RegisterSignalCallback meaningful.
        TimelineUtil::RegisterSignalCallback(director, callback ? ActionString(callback) : nullptr);
      });
}

}  // namespace

void RegisterScriptHelperTypes(reflect::Registry& registry) {
  RegisterLauncherLayer(registry);
  RegisterHelpers(registry);
}

}  // namespace Mox::Dravel

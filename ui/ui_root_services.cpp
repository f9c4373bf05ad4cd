/*
 * Frees memory, casts rays from the pointer and runs the particle pass for UIRoot. Apart from
 * BundleGC, the clean-up calls start coroutines that spread the work over time, so it is not
 * finished when they return. The ray queries share PointerRay, which rules out a dead camera and a
 * pointer over the UI before physics is asked. The particle lists hold weak entries, which
 * UpdateParticleBehaviour prunes before it updates what is left.
 */
#include <algorithm>
#include <optional>

#include "assets/asset_manager.h"
#include "effects/particle_behaviour.h"
#include "launcher/global_lua_env.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/resources.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/stage.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

void CollectLua() {
  if (lua::LuaEnv* env = GlobalLuaEnv::Instance().LuaEnv()) env->CollectGarbage();
}

// The camera's ray through the pointer (the first touch, else the mouse); none over the UI or
// without a camera.
std::optional<engine::Ray> PointerRay(engine::Camera* camera) {
  if (!engine::Alive(camera) || Loomkit::Stage::isTouchOnUI()) return std::nullopt;
  const engine::Vector3 pointer = engine::Input::touchCount() > 0
                                      ? engine::Vector3{engine::Input::GetTouch(0).position.x,
                                                        engine::Input::GetTouch(0).position.y, 0}
                                      : engine::Input::mousePosition();
  return camera->ScreenPointToRay(pointer);
}

}  // namespace

void UIRoot::LightGC() {
  StartCoroutine(LightGCHostandLua());
}

// Lua goes first: host objects kept only by dead Lua values are let go there, so the host
// collection 0.4 s later can take them. The whole run lasts about 0.8 s.
engine::Routine UIRoot::LightGCHostandLua() {
  co_await engine::Seconds{0.4};
  CollectLua();
  co_await engine::Seconds{0.4};
  engine::GC::Collect();
}

void UIRoot::BundleGC(bool log) {
  AssetManager::Instance().ClearUnUsedAssets(log);
}

void UIRoot::ResourceGC() {
  StartCoroutine(ResourceGCIE());
}

engine::Routine UIRoot::ResourceGCIE() {
  co_await engine::Seconds{1.3};
  engine::Resources::UnloadUnusedAssets();
}

void UIRoot::ClearUnUsedAssets(const std::function<void()>& action, bool log) {
  StartCoroutine(Clear(action, log));
}

// The callback is taken by value because the body goes on after ClearUnUsedAssets has returned,
// when a reference to its argument could dangle. Lua is collected before the assets, so that
// references it alone kept can be gone when unused ones are sought. The callback runs one frame
// end after the last step.
engine::Routine UIRoot::Clear(std::function<void()> callback, bool log) {
  CollectLua();
  co_await engine::EndOfFrame{};
  AssetManager::Instance().ClearUnUsedAssets(log);
  co_await engine::EndOfFrame{};
  engine::GC::Collect();
  co_await engine::EndOfFrame{};
  engine::Resources::UnloadUnusedAssets();
  co_await engine::EndOfFrame{};
  if (callback) callback();
}

void UIRoot::ClearSingleAsset(const std::string& assetKey, const std::function<void()>& callback) {
  StartCoroutine(ClearAsset(assetKey, callback));
}

// The callback runs on all three paths, unloaded, still referenced or a GameObject, and is not
// told which was taken. The still referenced path calls it without waiting for the end of the
// frame.
engine::Routine UIRoot::ClearAsset(std::string assetKey, std::function<void()> callback) {
  engine::Object* asset = AssetManager::Instance().ClearSingleAsset(assetKey);
  if (asset == nullptr) {
    engine::Debug::Log("Asset: " + assetKey + " refCount is not 0, can not unload");
    if (callback) callback();
    co_return;
  }
  if (dynamic_cast<engine::GameObject*>(asset) != nullptr) {
    engine::Debug::LogWarning(" this asset type: engine.GameObject can not unload ");
  } else {
    engine::Resources::UnloadAsset(asset);
  }
  co_await engine::EndOfFrame{};
  if (callback) callback();
}

engine::GameObject* UIRoot::Get2DRaycastObj(engine::Camera* camera) {
  const std::optional<engine::Ray> ray = PointerRay(camera);
  if (!ray) return nullptr;
  const engine::RaycastHit2D hit = engine::Physics2D::GetRayIntersection(*ray);
  if (!hit) return nullptr;
  engine::GameObject* object = hit.collider->gameObject();
  engine::Debug::Log(object->name());
  return object;
}

engine::GameObject* UIRoot::GetRaycastObj(engine::Camera* camera) {
  const std::optional<engine::Ray> ray = PointerRay(camera);
  engine::RaycastHit hit;
  if (!ray || !engine::Physics::Raycast(*ray, &hit)) return nullptr;
  return hit.collider->gameObject();
}

engine::Vector3 UIRoot::GetRayCastPoint(engine::Camera* camera) {
  const std::optional<engine::Ray> ray = PointerRay(camera);
  engine::RaycastHit hit;
  // A miss returns the zero vector, the same value as a hit at the origin, so use GetRaycastObj to
  // learn whether something was hit.
  if (!ray || !engine::Physics::Raycast(*ray, &hit)) return {};
  return hit.point;
}

void UIRoot::AddParticleBehaviour(Vexel::ParticleBehaviour* pb) {
  if (engine::Alive(pb)) _particleBehaviours.emplace_back(pb);
}

void UIRoot::RemoveParticleBehaviour(Vexel::ParticleBehaviour* pb) {
  // By identity: a behaviour unregisters while the engine destroys it.
  const auto found =
      std::find_if(_particleBehaviours.begin(), _particleBehaviours.end(),
                   [pb](const auto& held) { return held.weak().lock().get() == pb; });
  // An expired entry also locks to null, so without the null test a null argument would match it.
  if (pb != nullptr && found != _particleBehaviours.end()) _particleBehaviours.erase(found);
}

void UIRoot::AddParticlePrefab(const std::shared_ptr<Loomkit::GGraph>& graph) {
  if (graph) _particlePrefab.push_back(graph);
}

// Gives back one reference to the particle asset, then clears the path so that a second call
// cannot release it again. This happens even for a graph that is not in the list.
void UIRoot::RemoveParticlePrefab(Loomkit::GGraph* graph) {
  if (graph == nullptr) return;
  if (!graph->particlePath.empty()) {
    AssetManager::Instance().ReleaseAsset(graph->particlePath, 1);
    graph->particlePath.clear();
  }
  const auto found = std::find_if(_particlePrefab.begin(), _particlePrefab.end(),
                                  [graph](const auto& held) { return held.lock().get() == graph; });
  if (found != _particlePrefab.end()) _particlePrefab.erase(found);
}

void UIRoot::UpdateParticleBehaviour() {
  // Entries no longer alive go (behaviours destroyed with their layers never unregister).
  std::erase_if(_particleBehaviours, [](const auto& held) { return !held; });
  std::erase_if(_particlePrefab, [](const auto& held) {
    const auto graph = held.lock();
    return !graph || graph->isDisposed();
  });
  // Snapshots: an update may register or unregister.
  const auto behaviours = _particleBehaviours;
  for (const auto& behaviour : behaviours) {
    // Asked again here because an earlier update in this pass may have destroyed this behaviour.
    if (Vexel::ParticleBehaviour* alive = behaviour.get()) alive->InternalUpdate();
  }
  const auto graphs = _particlePrefab;
  for (const auto& held : graphs) {
    // The lock keeps the graph alive through its own update, even if that update drops the last
    // other owner.
    if (const auto graph = held.lock(); graph && !graph->isDisposed()) graph->InternalUpdate();
  }
}

}  // namespace Mox::Dravel

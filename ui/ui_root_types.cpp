/*
 * Exposes UIRoot to scripts through the reflection registry, with state as properties and
 * operations as methods. Members whose types suit both sides are bound directly; the others go
 * through small lambdas that convert at the border. Script functions arrive as lua::Delegate and
 * become host callbacks, UI objects go out as shared pointers, and particle behaviours come in as
 * plain components and are cast. The strings are the names scripts use, so changing one breaks the
 * scripts that call it.
 */
#include <memory>
#include <string>
#include <vector>

#include "effects/particle_behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/reflect/class_builder.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_loader.h"
#include "ui/ui_root.h"
#include "ui/ui_script_types.h"

namespace Mox::Dravel {
namespace {

using Loomkit::Container;
using Loomkit::GComponent;

// Scripts hold UI objects by shared ownership.
template <class T>
std::shared_ptr<T> Shared(T* object) {
  // The object must already be owned by a shared_ptr, whose ownership shared_from_this joins;
  // wrapping the raw pointer anew would start a second count and destroy the object twice. Null
  // stays null, so a failed load reaches the script as no object.
  return object ? std::static_pointer_cast<T>(object->shared_from_this()) : nullptr;
}

}  // namespace

void RegisterUiRootTypes(reflect::Registry& registry) {
  using R = UIRoot;
  // Scripts write this path after host, as in host.Mox.Dravel.UIRoot.instance, so the two have to
  // match letter for letter.
  reflect::Class<UIRoot>("Mox.Dravel.UIRoot", registry)
      .Base<engine::Behaviour>()
      .StaticProperty("instance", [] { return UIRoot::instance.get(); })
      .StaticProperty(
          "ORDER_NAME",
          [] { return std::vector<std::string>(R::ORDER_NAME.begin(), R::ORDER_NAME.end()); })
      .StaticProperty("DELAY_FRAME_TO_UNLOAD", [] { return R::DELAY_FRAME_TO_UNLOAD; })
      .Property(
          "sceneRootTrans", [](const R& r) { return r.sceneRootTrans.get(); },
          [](R& r, engine::Transform* t) { r.sceneRootTrans = t; })
      .Property(
          "resourcesTrans", [](const R& r) { return r.resourcesTrans.get(); },
          [](R& r, engine::Transform* t) { r.resourcesTrans = t; })
      .Property(
          "videoRootTrans", [](const R& r) { return r.videoRootTrans.get(); },
          [](R& r, engine::Transform* t) { r.videoRootTrans = t; })
      .Property(
          "storyTrans", [](const R& r) { return r.storyTrans.get(); },
          [](R& r, engine::Transform* t) { r.storyTrans = t; })
      .Property(
          "mainCamera", [](const R& r) { return r.mainCamera.get(); },
          [](R& r, engine::Camera* c) { r.mainCamera = c; })
      .Property(
          "stageCamera", [](const R& r) { return r.stageCamera.get(); },
          [](R& r, engine::Camera* c) { r.stageCamera = c; })
      .Property("persistRoot", &R::persistRoot)
      .Property("uiRootFolder", &R::uiRootFolder)
      .Field("uselessPackageLimit", &R::uselessPackageLimit)
      .Property("leftOffset", &R::leftOffset, &R::SetLeftOffset)
      .Property("physicalTopOffset", &R::physicalTopOffset, &R::SetPhysicalTopOffset)
      .Property(
          // Written, not read back, like the stage's own.
          "screenSizeChangedCB", [](const R&) { return reflect::Value(); },
          [](R& r, lua::Delegate<void()> callback) {
            // An empty delegate is turned into a null function by hand: a std::function wrapped
            // around it would test as set, and code that checks before calling would go on to call
            // it.
            r.screenSizeChangedCB = callback ? std::function<void()>(callback) : nullptr;
          })
      .Property(
          // Kept for the scripts as a host function: written, not read back.
          "onPackageChange", [](const R&) { return reflect::Value(); },
          [](R& r, lua::Delegate<void(std::string)> f) {
            r.onPackageChange = f ? ActionString(f) : nullptr;
          })
      .Method("GetPanelByOrder", &R::GetPanelByOrder)
      .Method("BringToTop", &R::BringToTop)
      .Method("AddPackageRef", &R::AddPackageRef)
      .Method("SubPackageRef", &R::SubPackageRef)
      .Method("LoadComponent",
              [](R& r, std::string package, std::string component,
                 lua::Delegate<void(std::shared_ptr<GComponent>)> callback) {
                r.LoadComponent(package, component,
                                callback ? R::LoadComponentCallback([callback](GComponent* comp) {
                                  // The script gets a shared pointer, so the component lives as
                                  // long as the script holds it, whatever the host does with its
                                  // own reference.
                                  callback(Shared(comp));
                                })
                                         : nullptr);
              })
      .Method(
          "ShowComponent",
          [](R& r, std::string package, std::string component, std::shared_ptr<GComponent> parent,
             lua::Delegate<void(engine::GameObject*, std::shared_ptr<GComponent>, std::string,
                                std::shared_ptr<Container>)>
                 cb) {
            // A missing script callback has to arrive as null, because ShowComponent refuses null
            // with invalid_argument; a lambda around an empty delegate would slip past that check.
            r.ShowComponent(package, component, parent,
                            cb ? ComponentLoadedCallback(
                                     [cb](engine::GameObject* go, GComponent* comp,
                                          const std::string& userData, Container* container) {
                                       // The game object goes over as a plain pointer, while the
                                       // component and the container are shared. After a failed
                                       // show go and comp are null, and Shared passes the null on.
                                       cb(go, Shared(comp), userData, Shared(container));
                                     })
                               : nullptr);
          })
      .Method(
          "LoadPrefab",
          [](R& r, std::string package, std::string component, std::shared_ptr<GComponent> parent,
             lua::Delegate<void(std::shared_ptr<GComponent>, std::shared_ptr<GComponent>)> cb) {
            // LoadPrefab throws on a null callback as ShowComponent does, so an absent one is not
            // wrapped here either.
            r.LoadPrefab(package, component, parent,
                         cb ? PrefabLoadedCallback([cb](GComponent* comp, GComponent* in) {
                           cb(Shared(comp), Shared(in));
                         })
                            : nullptr);
          })
      .Method("OnComponentClose", &R::OnComponentClose)
      .Method("ShowScene",
              [](R& r, std::string key, std::string sceneName,
                 lua::Delegate<void(engine::GameObject*, std::string)> cb) {
                r.ShowScene(
                    key, sceneName,
                    cb ? SceneLoadedCallback([cb](engine::GameObject* go, const std::string& name) {
                      cb(go, name);
                    })
                       : nullptr);
              })
      .Method("InitBehaviourEventCallback", &R::InitBehaviourEventCallback)
      .Property(
          // Read, the listeners listed at the time as one function; written, one function in
          // place of them all.
          "lateUpdateCB",
          [](const R& r) {
            // With nothing listed the script reads nil, which lets it test the property against
            // nil.
            if (r.lateUpdateCB().empty()) return LateUpdateCallback();
            // The list is copied into the function, so listeners added or removed later do not
            // change what an earlier read calls. Calling it runs the copied listeners at once,
            // outside the frame's own late update.
            return LateUpdateCallback([listeners = r.lateUpdateCB()] { listeners.Invoke(); });
          },
          [](R& r, lua::Delegate<void()> cb) {
            r.SetLateUpdateCB(R::LateUpdateListener::FromScript(cb));
          })
      .Method("setLateUpdateCB",
              [](R& r, bool isAdd, lua::Delegate<void()> cb) {
                // The delegate is wrapped afresh on each call, so a removal has to match by the
                // script function inside: a script that wrote onLate to the property can take it
                // out here by passing onLate again.
                r.setLateUpdateCB(isAdd, R::LateUpdateListener::FromScript(cb));
              })
      .Method("ResetEnv", &R::ResetEnv)
      .Method("onScreenSizeChanged", &R::onScreenSizeChanged)
      .Method("checkScreenTouch", &R::checkScreenTouch)
      .Method("LoadWebTexture",
              [](R& r, std::string path, std::shared_ptr<Loomkit::GLoader> loader,
                 lua::Delegate<void(bool)> downloadSuccess, std::string localName) {
                r.LoadWebTexture(path, loader,
                                 downloadSuccess ? ActionBool(downloadSuccess) : nullptr,
                                 localName);
              })
      .Method("LightGC", &R::LightGC)
      .Method("BundleGC", &R::BundleGC)
      .Method("ResourceGC", &R::ResourceGC)
      .Method("ClearUnUsedAssets",
              [](R& r, lua::Delegate<void()> action, bool log) {
                // Null when the script gave no function, which Clear tests before its final call.
                r.ClearUnUsedAssets(action ? std::function<void()>(action) : nullptr, log);
              })
      .Method("ClearSingleAsset",
              [](R& r, std::string key, lua::Delegate<void()> callback) {
                r.ClearSingleAsset(key, callback ? std::function<void()>(callback) : nullptr);
              })
      .Method("Get2DRaycastObj", &R::Get2DRaycastObj)
      .Method("GetRaycastObj", &R::GetRaycastObj)
      .Method("GetRayCastPoint", &R::GetRayCastPoint)
      .Method("AddParticleBehaviour",
              [](R& r, engine::Component* pb) {
                // Another kind of component casts to null, which AddParticleBehaviour ignores.
                r.AddParticleBehaviour(dynamic_cast<Vexel::ParticleBehaviour*>(pb));
              })
      .Method("RemoveParticleBehaviour",
              [](R& r, engine::Component* pb) {
                r.RemoveParticleBehaviour(dynamic_cast<Vexel::ParticleBehaviour*>(pb));
              })
      .Method("AddParticlePrefab", &R::AddParticlePrefab)
      .Method("RemoveParticlePrefab", [](R& r, std::shared_ptr<Loomkit::GGraph> graph) {
        // The shared pointer in the argument keeps the graph alive while the call works on the raw
        // one; a null graph makes the call return early.
        r.RemoveParticlePrefab(graph.get());
      });
}

}  // namespace Mox::Dravel

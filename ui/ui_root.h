#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/framework_delegates.h"
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/transform.h"
#include "platform/lua/lua_table.h"
#include "ui/multicast.h"

namespace Loomkit {
class GComponent;
class GGraph;
class GLoader;
}  // namespace Loomkit

namespace Vexel {
class ParticleBehaviour;
}

namespace Mox::Dravel {

// The UI root component, on a first-scene object: eight order layers under its own object, a
// panel per shown component, UI package reference counts with a deferred unload, component
// display with the options of the component's user data, and the script touch report. Work
// that completes later (package loads, instantiation) checks that the root, its generation (a
// ResetEnv starts a new one) and the parent it was given are still there; otherwise it disposes
// what it made and reports the failure shape. Main thread only.
class UIRoot : public engine::Behaviour {
 public:
  static constexpr const char* kTouchEventKey = "__onTouchEvent__";
  static constexpr const char* kPackageChangeKey = "__onPackageChange__";
  static constexpr int kOrderCount = 8;
  static constexpr std::array<const char*, kOrderCount> ORDER_NAME{
      "Map", "Main", "Normal", "Model", "Tip", "Guide", "Debug", "System"};
  static constexpr int DELAY_FRAME_TO_UNLOAD = 150;
  static constexpr int kDefaultOrder = 1;
  static constexpr int kOrderBase = 1000;

  using LoadComponentCallback = std::function<void(Loomkit::GComponent* comp)>;
  using LateUpdateListener = Listener<>;

  // The live root; reads as none when none was created or it was destroyed.
  static inline engine::Ref<UIRoot> instance;

  engine::Ref<engine::Transform> sceneRootTrans;
  engine::Ref<engine::Transform> resourcesTrans;
  engine::Ref<engine::Transform> videoRootTrans;
  engine::Ref<engine::Transform> storyTrans;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Camera> stageCamera;
  // How many unused packages keep their assets.
  int uselessPackageLimit = 5;
  // Stored for the scripts; host code never calls it.
  ActionString onPackageChange;
  // Called when the UI stage reports a screen-size change.
  std::function<void()> screenSizeChangedCB;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The toolkit root's screen insets (GRoot::inst()).
  float leftOffset() const;
  void SetLeftOffset(float value);
  float physicalTopOffset() const;
  void SetPhysicalTopOffset(float value);

  engine::GameObject* persistRoot() const { return _persistRoot.get(); }
  const std::string& uiRootFolder() const { return _uiRootFolder; }

  // The layer object of order 0 to 7, made on first request; none (with an error) otherwise.
  engine::GameObject* GetPanelByOrder(int order);
  // Moves the panel object into the layer of `order` and renumbers the layer's panels: pinned
  // ones (offset above 0) at base + offset, the others packed from base in child order, the
  // target right after them.
  void BringToTop(int order, engine::GameObject* destGo);

  void AddPackageRef(const std::string& packageName);
  void SubPackageRef(const std::string& packageName);
  // 0 for a package never counted.
  int packageRefCount(const std::string& packageName) const;
  // Names of packages whose count fell to 0, newest first.
  const std::vector<std::string>& uselessPackages() const { return _uselessPackageList; }

  // The callbacks are required: none throws std::invalid_argument at the call.
  void LoadComponent(const std::string& packageName, const std::string& componentName,
                     const LoadComponentCallback& callback);
  void ShowComponent(const std::string& packageName, const std::string& componentName,
                     const std::shared_ptr<Loomkit::GComponent>& parent,
                     const ComponentLoadedCallback& cb);
  void LoadPrefab(const std::string& packageName, const std::string& componentName,
                  const std::shared_ptr<Loomkit::GComponent>& parent,
                  const PrefabLoadedCallback& cb);
  void OnComponentClose(const std::string& packageName, const std::string& componentName);
  // Instantiates the template under a new root named sceneName below sceneRootTrans.
  void ShowScene(const std::string& assetKey, const std::string& sceneName,
                 const SceneLoadedCallback& cb);

  void InitBehaviourEventCallback(const lua::LuaTable& table);
  // Removes cb, then adds it again when isAdd: never listed twice.
  void setLateUpdateCB(bool isAdd, const LateUpdateListener& cb);
  // The late-update callback as one delegate: read, the listeners listed now; written, they
  // all give way to cb (none clears them).
  const Multicast<>& lateUpdateCB() const { return _lateUpdateCB; }
  void SetLateUpdateCB(const LateUpdateListener& cb);
  int lateUpdateCount() const { return _lateUpdateCB.count(); }
  // Each frame: a touch that is down and not moving reports its screen position.
  void checkScreenTouch();
  // The restart's tear-down: layers (with their panels), counts and script callbacks go; work
  // begun before reports its failure shape.
  void ResetEnv();
  void onScreenSizeChanged();
  // Raised by every ResetEnv: work begun before one finds a different value.
  int generation() const { return _generation; }

  // Services. Routines run on this component and stop with it.
  static constexpr const char* kPictureFolder = "picture";
  // Fetches the picture at path into loader.texture, then downloadSuccess(true); false when the
  // request fails, the bytes do not decode, or the loader or this root's generation went
  // meanwhile. With a localName the bytes are kept as picture/<localName with every run of ':'
  // and '/' turned into "_"> under the persistent data folder, and read from there next time;
  // a name ".", ".." or holding a backslash or NUL is not cached.
  void LoadWebTexture(const std::string& path, const std::shared_ptr<Loomkit::GLoader>& loader,
                      const ActionBool& downloadSuccess, const std::string& localName);
  // The cache file of a local name; empty when the name may not be cached.
  static std::string PictureCachePath(const std::string& localName);
  void LightGC();
  // The asset facade's clear of released loaders.
  void BundleGC(bool log);
  void ResourceGC();
  // Lua collection, the facade's clear, host collection, unused-asset unload, each followed by
  // the end of a frame, then action: started in frame F, it calls back at the end of F + 3.
  void ClearUnUsedAssets(const std::function<void()>& action, bool log);
  // The full clear itself, for any behaviour to run.
  static engine::Routine Clear(std::function<void()> callback, bool log);
  // Destroys the key's released loader and unloads its asset, then calls back a frame later;
  // a key still held (or unknown) only logs and calls back at once.
  void ClearSingleAsset(const std::string& assetKey, const std::function<void()>& callback);
  // What the pointer's ray from `camera` hits; none (or zero) over UI or without a camera.
  engine::GameObject* Get2DRaycastObj(engine::Camera* camera);
  engine::GameObject* GetRaycastObj(engine::Camera* camera);
  engine::Vector3 GetRayCastPoint(engine::Camera* camera);

  // UI particles, updated after every UI stage update in registration order: behaviours,
  // then graphs.
  void AddParticleBehaviour(Vexel::ParticleBehaviour* pb);
  void RemoveParticleBehaviour(Vexel::ParticleBehaviour* pb);
  void AddParticlePrefab(const std::shared_ptr<Loomkit::GGraph>& graph);
  void RemoveParticlePrefab(Loomkit::GGraph* graph);
  std::size_t particleBehaviourCount() const { return _particleBehaviours.size(); }
  std::size_t particlePrefabCount() const { return _particlePrefab.size(); }

 protected:
  void CheckPackage(const std::string& packageName, const std::function<void()>& callback);
  void DoShowComponent(const std::shared_ptr<Loomkit::GComponent>& comp,
                       const std::string& packageName, const std::string& componentName,
                       const std::shared_ptr<Loomkit::GComponent>& parent,
                       const ComponentLoadedCallback& cb);
  void OnComponentShow(const std::string& packageName, const std::string& componentName);

 private:
  // Whether work begun in `generation` may still complete here.
  bool Current(int generation) const { return generation == _generation; }
  // The component a request begun in `generation` asked for; none (what was made is disposed)
  // when the root, its generation or the given parent went meanwhile.
  static std::shared_ptr<Loomkit::GComponent> CreateForRequest(
      const engine::Ref<UIRoot>& self, int generation, const std::string& packageName,
      const std::string& componentName, const std::shared_ptr<Loomkit::GComponent>& parent);
  void UnloadUselessPackages();
  void UpdateParticleBehaviour();
  engine::Routine GetTexFromWebRequest(std::string path, std::weak_ptr<Loomkit::GLoader> loader,
                                       ActionBool downloadSuccess, std::string localName);
  engine::Routine LightGCHostandLua();
  engine::Routine ResourceGCIE();
  engine::Routine ClearAsset(std::string assetKey, std::function<void()> callback);

  engine::Ref<engine::GameObject> _persistRoot;
  std::map<int, engine::Ref<engine::GameObject>> _orderObjectDict;
  std::map<std::string, int> _packageRefDict;
  std::vector<std::string> _uselessPackageList;
  ActionVector2 _touchEvent;
  Multicast<> _lateUpdateCB;
  std::string _uiRootFolder;
  std::vector<engine::Ref<Vexel::ParticleBehaviour>> _particleBehaviours;
  std::vector<std::weak_ptr<Loomkit::GGraph>> _particlePrefab;
  int _afterUpdateHandle = 0;
  int _generation = 0;
};

}  // namespace Mox::Dravel

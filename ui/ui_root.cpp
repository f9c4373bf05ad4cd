/*
 * Loads UI packages on demand, shows their components in ordered layers below one root object, and
 * instantiates scenes. A component request counts a package reference, waits for the package,
 * creates the component and hands it to the callback, attached to a parent or to a new panel where
 * the request asks for that. Requests hold the root weakly and remember the generation they began
 * in; ResetEnv raises it, so a late result is discarded and the callback receives null. Released
 * packages wait in a list that Update trims.
 */
#include "ui/ui_root.h"

#include <algorithm>
#include <stdexcept>

#include "assets/asset_manager.h"
#include "diagnostics/real_time_log.h"
#include "effects/vexel_helper.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/reflect/convert.h"
#include "ui/common.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_package.h"
#include "ui/toolkit/ui_panel.h"

namespace Mox::Dravel {
namespace {

// Refuses an empty callback at the time of the request, where the caller can still be seen,
// instead of failing later when the load completes.
template <class F>
void Require(const F& callback, const char* operation) {
  if (!callback) throw std::invalid_argument(std::string("UIRoot.") + operation + ": no callback");
}

// An option of the user data; a value that is not a whole number keeps the default.
int Option(const std::string& userData, const std::string& key, int defaultValue,
           const std::string& componentName) {
  // Starts as true, so the warning appears only when IntValueOr reports a bad value: "order=x"
  // logs it and yields the default.
  bool valid = true;
  const int value = Common::IntValueOr(userData, key, defaultValue, &valid);
  if (!valid) {
    engine::Debug::LogWarning("[UI] " + componentName + ": \"" + key +
                              "\" is not a number: " + Common::StringValue(userData, key));
  }
  return value;
}

}  // namespace

void UIRoot::Awake() {
  instance = this;
  _persistRoot = gameObject();
  engine::Ref<UIRoot> self(this);
  Loomkit::Stage& stage = Loomkit::Stage::inst();
  // The handle is kept so that OnDestroy can take this handler off the stage again.
  _afterUpdateHandle = stage.afterUpdate.Add([self](Loomkit::EventContext*) {
    if (UIRoot* root = self.get()) root->UpdateParticleBehaviour();
  });
  // Combined with what the stage already calls; the handler outlives this root, so it holds it
  // weakly and does nothing once the root is gone.
  stage.screenSizeChangedCB = [previous = std::move(stage.screenSizeChangedCB), self] {
    if (previous) previous();
    if (UIRoot* root = self.get()) root->onScreenSizeChanged();
  };
}

float UIRoot::leftOffset() const {
  return Loomkit::GRoot::inst().leftOffset();
}

void UIRoot::SetLeftOffset(float value) {
  Loomkit::GRoot::inst().SetLeftOffset(value);
}

float UIRoot::physicalTopOffset() const {
  return Loomkit::GRoot::inst().physicalTopOffset();
}

void UIRoot::SetPhysicalTopOffset(float value) {
  Loomkit::GRoot::inst().SetPhysicalTopOffset(value);
}

void UIRoot::OnDestroy() {
  // The stage may already be gone at shutdown, so it is asked for only if it exists.
  if (Loomkit::Stage::hasInstance()) Loomkit::Stage::inst().afterUpdate.Remove(_afterUpdateHandle);
  _particleBehaviours.clear();
  _particlePrefab.clear();
}

void UIRoot::Update() {
  // Trimming waits for the frame update instead of happening on release, so a package that is
  // released and taken again before then leaves the list with its assets still loaded.
  UnloadUselessPackages();
  Vexel::VexelHelper::CheckUnit();
}

void UIRoot::LateUpdate() {
  _lateUpdateCB.Invoke();
}

// Creates the layer on first use and keeps it for later calls. An order outside 0 to kOrderCount -
// 1 is logged and gives null, which callers must expect.
engine::GameObject* UIRoot::GetPanelByOrder(int order) {
  if (order < 0 || order >= kOrderCount) {
    engine::Debug::LogError("[UI] no layer of order " + std::to_string(order));
    return nullptr;
  }
  auto found = _orderObjectDict.find(order);
  if (found == _orderObjectDict.end()) {
    engine::GameObject* layer =
        engine::GameObject::Create(std::string("Order_") + ORDER_NAME[order]);
    found = _orderObjectDict.emplace(order, layer).first;
    layer->transform()->SetParent(transform(), true);
  }
  return found->second.get();
}

// Renumbers the panels of a layer so that destGo comes after those without an offset of their own.
// With two such siblings they get base and base + 1, and destGo gets base + 2. A sibling with a
// positive offset stays at base + offset and uses up no number.
void UIRoot::BringToTop(int order, engine::GameObject* destGo) {
  if (!engine::Alive(destGo)) return;
  engine::GameObject* layer = GetPanelByOrder(order);
  if (!engine::Alive(layer)) return;
  if (destGo->transform()->parent() != layer->transform()) {
    destGo->transform()->SetParent(layer->transform(), true);
  }
  const int base = order * kOrderBase;
  int next = base;
  // A copy: setting sorting orders may not touch the hierarchy, but the list is cheap to copy.
  const std::vector<engine::Transform*> children = layer->transform()->children();
  for (engine::Transform* child : children) {
    // destGo is left for last, when `next` has passed all the numbers handed out.
    if (child->gameObject() == destGo) continue;
    auto* panel = child->gameObject()->GetComponent<Loomkit::UIPanel>();
    if (panel == nullptr) continue;
    if (panel->offset > 0) {
      panel->SetSortingOrder(base + panel->offset, true);
    } else {
      panel->SetSortingOrder(next++, true);
    }
  }
  if (auto* panel = destGo->GetComponent<Loomkit::UIPanel>()) panel->SetSortingOrder(next, true);
}

void UIRoot::AddPackageRef(const std::string& packageName) {
  ++_packageRefDict[packageName];
  // A package in use again must leave the unload list, or the next trim could unload its assets.
  std::erase(_uselessPackageList, packageName);
}

// Drops one reference: 2 becomes 1, and 1 becomes 0 and puts the package on the unload list. The
// count does not go below zero, and a package already listed is not listed twice.
void UIRoot::SubPackageRef(const std::string& packageName) {
  int& count = _packageRefDict[packageName];
  if (count < 2) {
    count = 0;
    if (std::find(_uselessPackageList.begin(), _uselessPackageList.end(), packageName) ==
        _uselessPackageList.end()) {
      // The newest release goes to the front, which leaves the longest unused packages at the end,
      // where trimming begins.
      _uselessPackageList.insert(_uselessPackageList.begin(), packageName);
    }
  } else {
    --count;
  }
}

int UIRoot::packageRefCount(const std::string& packageName) const {
  auto found = _packageRefDict.find(packageName);
  return found == _packageRefDict.end() ? 0 : found->second;
}

// Does nothing until the list exceeds the limit, then cuts it to half the limit, so that unloading
// comes in batches. With a limit of 10, the eleventh entry makes positions 10 down to 5 go, and
// the 5 most recent releases stay.
void UIRoot::UnloadUselessPackages() {
  const int n = static_cast<int>(_uselessPackageList.size());
  const int limit = uselessPackageLimit;
  if (n <= limit || n <= limit / 2) return;
  // A negative limit would walk below the first position.
  const int last = std::max(limit / 2, 0);
  for (int position = n - 1; position >= last; --position) {
    if (Loomkit::UIPackage* package =
            Loomkit::UIPackage::GetByName(_uselessPackageList[position])) {
      package->UnloadAssets();
    }
    // Walking from the end means an erase does not shift the positions still to be visited.
    _uselessPackageList.erase(_uselessPackageList.begin() + position);
  }
}

// Takes a reference before anything is loaded, which keeps the package off the unload list while
// the request is pending. If the package is already there, the callback runs before this function
// returns, so callers must not count on a delay.
void UIRoot::CheckPackage(const std::string& packageName, const std::function<void()>& callback) {
  AddPackageRef(packageName);
  if (Loomkit::UIPackage::GetByName(packageName) != nullptr) {
    callback();
    return;
  }
  Loomkit::UIPackage::AddPackageEx(
      packageName, true, [callback](const std::string&, Loomkit::UIPackage*) { callback(); });
}

// Creates the component and then checks that it is still wanted: the root must be alive, its
// generation unchanged and the parent, if there is one, not disposed. Otherwise the new component
// is disposed of at once. Null therefore means either that creation failed or that the request is
// out of date.
std::shared_ptr<Loomkit::GComponent> UIRoot::CreateForRequest(
    const engine::Ref<UIRoot>& self, int generation, const std::string& packageName,
    const std::string& componentName, const std::shared_ptr<Loomkit::GComponent>& parent) {
  auto comp = std::dynamic_pointer_cast<Loomkit::GComponent>(
      Loomkit::UIPackage::CreateObject(packageName, componentName));
  const bool gone = !self || !self->Current(generation) || (parent && parent->isDisposed());
  if (comp && gone) {
    comp->Dispose();
    comp.reset();
  }
  return comp;
}

void UIRoot::LoadComponent(const std::string& packageName, const std::string& componentName,
                           const LoadComponentCallback& callback) {
  Require(callback, "LoadComponent");
  engine::Ref<UIRoot> self(this);
  const int generation = _generation;
  CheckPackage(packageName, [=] {
    // The shared pointer returned here lasts until the callback ends, so a callback that keeps the
    // component must take its own share of it.
    callback(CreateForRequest(self, generation, packageName, componentName, nullptr).get());
  });
}

void UIRoot::ShowComponent(const std::string& packageName, const std::string& componentName,
                           const std::shared_ptr<Loomkit::GComponent>& parent,
                           const ComponentLoadedCallback& cb) {
  Require(cb, "ShowComponent");
  engine::Ref<UIRoot> self(this);
  const int generation = _generation;
  CheckPackage(packageName, [=] {
    auto comp = CreateForRequest(self, generation, packageName, componentName, parent);
    if (!comp) {
      cb(nullptr, nullptr, "", nullptr);
      return;
    }
    // A component that is not null proves that CreateForRequest found the root alive, so self can
    // be used without another test.
    self->DoShowComponent(comp, packageName, componentName, parent, cb);
  });
}

void UIRoot::LoadPrefab(const std::string& packageName, const std::string& componentName,
                        const std::shared_ptr<Loomkit::GComponent>& parent,
                        const PrefabLoadedCallback& cb) {
  Require(cb, "LoadPrefab");
  engine::Ref<UIRoot> self(this);
  const int generation = _generation;
  CheckPackage(packageName, [=] {
    auto comp = CreateForRequest(self, generation, packageName, componentName, parent);
    if (!comp) {
      cb(nullptr, nullptr);
      return;
    }
    // The parent is optional here; without one the component is handed over unattached, and no
    // panel is made for it.
    if (parent) parent->AddChild(comp);
    cb(comp.get(), parent.get());
  });
}

// With a parent, the component simply joins it and the order and popup options are not read.
// Without one, it gets its own object and UIPanel in the layer named by its user data. The
// callback runs before the show is logged.
void UIRoot::DoShowComponent(const std::shared_ptr<Loomkit::GComponent>& comp,
                             const std::string& packageName, const std::string& componentName,
                             const std::shared_ptr<Loomkit::GComponent>& parent,
                             const ComponentLoadedCallback& cb) {
  const std::string userData = comp->baseUserData;
  comp->SetName(componentName);
  comp->weaveBatching = true;
  engine::GameObject* parentGO = nullptr;
  Loomkit::Container* container = nullptr;
  if (parent) {
    parent->AddChild(comp);
    parentGO = parent->displayObject()->gameObject();
    container = parent->container();
  } else {
    int order = Option(userData, "order", kDefaultOrder, componentName);
    // GetPanelByOrder returns null for an order out of range and its result is dereferenced below,
    // so such an order is replaced by the default first.
    if (order < 0 || order >= kOrderCount) order = kDefaultOrder;
    engine::GameObject* object = engine::GameObject::Create(componentName);
    object->transform()->SetParent(GetPanelByOrder(order)->transform(), true);
    object->SetLayer(gameObject()->layer());
    auto* panel = object->AddComponent<Loomkit::UIPanel>();
    panel->container()->renderMode = Loomkit::RenderMode::ScreenSpaceOverlay;
    panel->SetHitTestMode(Loomkit::HitTestMode::Default);
    // A popup value above 0 keeps the component's own size; a default of 0 means that other
    // components are fitted to the screen.
    panel->fitScreen = Option(userData, "popup", 0, componentName) > 0
                           ? Loomkit::FitScreen::None
                           : Loomkit::FitScreen::FitSize;
    panel->updateComponent(packageName, componentName, comp);
    panel->addDisplayObj(comp->sharedDisplayObject());
    parentGO = object;
    container = panel->container();
  }
  cb(parentGO, comp.get(), userData, container);
  OnComponentShow(packageName, componentName);
}

void UIRoot::OnComponentShow(const std::string& packageName, const std::string& componentName) {
  RealTimeLog::OnComponentShow(packageName, componentName);
}

void UIRoot::OnComponentClose(const std::string& packageName, const std::string& componentName) {
  RealTimeLog::OnComponentClose(packageName, componentName);
}

// The scene's root object is created at once and the asset is placed under it when it arrives. The
// callback gets null and an empty name if loading fails or the result is no longer wanted.
void UIRoot::ShowScene(const std::string& assetKey, const std::string& sceneName,
                       const SceneLoadedCallback& cb) {
  Require(cb, "ShowScene");
  engine::GameObject* root = engine::GameObject::Create(sceneName);
  if (engine::Transform* parent = sceneRootTrans.get()) root->transform()->SetParent(parent, true);
  engine::Ref<engine::GameObject> sceneRoot(root);
  engine::Ref<UIRoot> self(this);
  const int generation = _generation;
  AssetManager::Instance().InstantiateAsync(assetKey, [=](engine::GameObject* made) {
    // The scene root is held weakly as well, because it can be destroyed while the asset is
    // loading.
    const bool gone = !self || !self->Current(generation) || !sceneRoot;
    // The asset manager made this object, so it is given back there instead of being destroyed
    // directly.
    if (made != nullptr && gone) AssetManager::Instance().FreeGameObject(made);
    if (made == nullptr || gone) {
      cb(nullptr, "");
      return;
    }
    made->transform()->SetParent(sceneRoot->transform(), true);
    cb(made, sceneName);
  });
}

// Takes the touch and package callbacks from a script table; an empty table reference clears both,
// so no script function is held any longer.
void UIRoot::InitBehaviourEventCallback(const lua::LuaTable& table) {
  if (!table) {
    _touchEvent = nullptr;
    onPackageChange = nullptr;
    return;
  }
  _touchEvent = reflect::FromValue<ActionVector2>(table.Get(kTouchEventKey));
  onPackageChange = reflect::FromValue<ActionString>(table.Get(kPackageChangeKey));
}

void UIRoot::setLateUpdateCB(bool isAdd, const LateUpdateListener& cb) {
  // Removal comes first in both cases, so that adding a listener again does not register it twice.
  _lateUpdateCB.Remove(cb);
  if (isAdd) _lateUpdateCB.Add(cb);
}

void UIRoot::SetLateUpdateCB(const LateUpdateListener& cb) {
  _lateUpdateCB.Clear();
  _lateUpdateCB.Add(cb);
}

// Returns the root to an empty state for a new script environment, dropping the layers, the
// reference counts and the callbacks that belong to the old one.
void UIRoot::ResetEnv() {
  // Requests still loading carry the old number, so their results are discarded when they arrive
  // and do not appear in the new environment.
  ++_generation;
  for (auto& [order, layer] : _orderObjectDict) {
    // A layer may already have been destroyed elsewhere, so each reference is tested first.
    if (layer) engine::DestroyImmediate(layer.get());
  }
  _orderObjectDict.clear();
  _packageRefDict.clear();
  _touchEvent = nullptr;
  onPackageChange = nullptr;
  _lateUpdateCB.Clear();
}

void UIRoot::onScreenSizeChanged() {
  if (screenSizeChangedCB) screenSizeChangedCB();
}

// Reports the position of the first touch only, and in any phase except Moved, so dragging a
// finger does not call the script on every frame.
void UIRoot::checkScreenTouch() {
  if (engine::Input::touchCount() == 0 || !_touchEvent) return;
  const engine::Touch touch = engine::Input::GetTouch(0);
  if (touch.phase == engine::TouchPhase::Moved) return;
  // A copy: the script may replace its callback while it runs.
  const ActionVector2 callback = _touchEvent;
  callback(touch.position);
}

}  // namespace Mox::Dravel

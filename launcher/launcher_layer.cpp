/*
 * Runs the loading screen: counted preload runs on one side, an eased progress bar on the other.
 * startLoading drops empty names, adds the rest to a running total and starts the loads, with UI
 * layers held back until the last global package has answered. Each answer, good or bad, goes
 * through FinishItem, which raises the target progress and ends the run once the finished count
 * reaches the total. FixedUpdate moves the bar and the effect towards that target separately.
 * ShowLoading and Show may come in either order, joined by the static load callback.
 */
#include "launcher/launcher_layer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "assets/asset_loader_manager.h"
#include "assets/asset_manager.h"
#include "launcher/launcher.h"
#include "native_bridge/adapter.h"
#include "native_bridge/zenk.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/log.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "ui/loom_asset_util.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/ui_package.h"
#include "ui/ui_root.h"

namespace {

using engine::Debug;
using engine::Format;
using Code = Zenk::E_LOG_CODE;
using Clock = std::chrono::system_clock;

void Report(Code code, std::optional<Zenk::LogParams> params = std::nullopt,
            bool immediate = false) {
  Zenk::GetInstance().reportLogInfo(Zenk::LOG_TYPE_ENUM::LAUNCH, code, std::move(params),
                                    immediate);
}

void ReportStart(const std::string& file) {
  Report(Code::LOADING_FILE_START, Zenk::LogParams{{"file", file}});
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The shortest text that reads back as the same float: "50", "100", "33.333332".
std::string ShortestText(float value) {
  // 32 characters hold the shortest form of any float, so the error code is not looked at.
  // to_chars writes no terminator; the string is built from the written range.
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(text, written.ptr);
}

// Names without the empty ones: those are neither counted nor started.
LauncherLayer::Names Named(const LauncherLayer::Names& names) {
  LauncherLayer::Names kept;
  std::copy_if(names.begin(), names.end(), std::back_inserter(kept),
               [](const std::string& name) { return !name.empty(); });
  return kept;
}

// The list must not be empty; the loops that call this test that first. The name leaves the list
// before its load starts, so an answer arriving inside the load call finds the list already
// shortened.
std::string TakeFront(LauncherLayer::Names& names) {
  std::string front = std::move(names.front());
  names.erase(names.begin());
  return front;
}

// A global package stays loaded for the whole process: one more reference on its descriptor
// and on each atlas page's file.
void PinGlobalPackage(const std::string& name, const Loomkit::UIPackage& package) {
  Mox::Dravel::AssetLoaderManager& loaders = Mox::Dravel::AssetLoaderManager::Instance();
  loaders.RetainAsset(Loomkit::UIPackage::DescriptorKey(name));
  for (const auto& item : package.items()) {
    // Only atlas items get a pin of their own here, under a key such as
    // "LOOM/Login/Login_atlas0.png".
    if (item->type != Loomkit::PackageItemType::Atlas) continue;
    loaders.RetainAsset("LOOM/" + name + "/" + item->file);
  }
}

// None both for a missing object and for an object without the component, so callers need one test
// for the two cases.
LauncherLayer* FindLayer(engine::GameObject* object) {
  return object != nullptr ? object->GetComponent<LauncherLayer>() : nullptr;
}

}  // namespace

void LauncherLayer::Show() {
  auto* layerTemplate = engine::Resources::Load<engine::GameObject>(kTemplatePath);
  if (layerTemplate == nullptr) {
    Debug::LogError(
        Format("LauncherLayer: the loading-screen template {0} failed to load", kTemplatePath));
    // A waiting ShowLoading hears of the failure this way: its callback finds no layer in none,
    // logs that and starts no run.
    if (_loadCallback) _loadCallback(nullptr);
    return;
  }
  engine::GameObject* instance = engine::Instantiate(layerTemplate);
  // Without the parent the instance is neither renamed nor given version text and effect, but the
  // load callback below still receives it.
  if (engine::GameObject* parent = engine::GameObject::Find(kParentName)) {
    instance->SetName(kLayerName);
    instance->transform()->SetParent(parent->transform(), false);
    if (LauncherLayer* layer = FindLayer(instance)) {
      if (layer->verText) layer->verText->text = VersionText(Launcher::Version);
      layer->LoadEffect();
      layer->updateProgress(0.2f);
    }
  }
  // Comes last because the callback may start a run at once: the 0.2 target is then already set,
  // and early shares below it, such as 1/8 = 0.125, do not pull the bar back.
  if (_loadCallback) _loadCallback(instance);
}

void LauncherLayer::ShowLoading(engine::Object* /*parent*/, const Names& globalPack,
                                const Names& preloadPack, const Names& preloadLayer,
                                const Names& preloadAsset, const Names& preloadFont,
                                Action callback, bool autoRelease) {
  // Everything is captured by copy: the start may run long after this call has returned and the
  // caller's lists are gone.
  auto start = [=](engine::GameObject* object) {
    LauncherLayer* layer = FindLayer(object);
    if (layer == nullptr) {
      Debug::LogError(Format("LauncherLayer: no loading screen to preload on ({0})",
                             object == nullptr ? "none" : object->name()));
      return;
    }
    layer->startLoading(globalPack, preloadPack, preloadLayer, preloadAsset, preloadFont, callback,
                        autoRelease);
  };
  // An object of that name settles the matter now, even when it lacks the component: the start
  // then logs an error and nothing is kept for a later layer.
  if (engine::GameObject* existing = engine::GameObject::Find(kLayerName)) {
    start(existing);
    return;
  }
  // Replaces any earlier waiting start, so only the latest request made without a layer is run by
  // Show.
  setLoadCallback(start);
}

void LauncherLayer::setCallback(Action callback) {
  if (LauncherLayer* layer = FindLayer(engine::GameObject::Find(kLayerName))) {
    layer->setFinishCallback(std::move(callback));
  }
}

void LauncherLayer::DestroyLauncher() {
  if (engine::GameObject* layer = engine::GameObject::Find(kLayerName)) engine::Destroy(layer);
}

std::string LauncherLayer::VersionText(int version) {
  // The leading part is not wrapped: 1002003 gives "Ver 1.2.3", 1000 gives "Ver 0.1.0", and
  // 1234005006 gives "Ver 1234.5.6".
  return Format("Ver {0}.{1}.{2}", version / 1000000, (version / 1000) % 1000, version % 1000);
}

void LauncherLayer::ResetLuaEnv() {
  _loadCallback = nullptr;
}

void LauncherLayer::setLoadCallback(LoadCallback callback) {
  _loadCallback = std::move(callback);
}

void LauncherLayer::Start() {
  if (loadingBar) loadingBar->fillAmount = 0;
}

void LauncherLayer::FixedUpdate() {
  engine::GameObject* effect = _effect.get();
  // Once the shown value has reached the target there is nothing to do until updateProgress raises
  // it again.
  if (effect == nullptr || _destProgress <= _showProgress) return;
  // The minimum stops the last step from overshooting, so the shown value ends exactly on the
  // target.
  _showProgress =
      std::min(_showProgress + _runSpeed * engine::Time::fixedDeltaTime(), _destProgress);
  // Progress 0.5 is the middle of the travel: 0 gives x = -350, which is kEffectStartX, 0.2 gives
  // -210 and 1 gives 350.
  effect->transform()->SetLocalPosition({(_showProgress - 0.5f) * kEffectTravel, kEffectY, 0});
  if (loadingBar) loadingBar->fillAmount = _showProgress;
}

void LauncherLayer::updateProgress(float pro) {
  // An equal target passes this test and recomputes the speed from the gap that is left now.
  if (pro < _destProgress) return;
  _destProgress = pro;
  // The divisor is the time in seconds in which the gap would close: 0.2 above 0.9, 2 below 0.5,
  // otherwise 1.2, with both 0.5 and 0.9 in the middle band. From 0.2 to 0.9 the speed is 0.7 /
  // 1.2, about 0.58 per second.
  const float divisor = pro > 0.9f ? 0.2f : pro < 0.5f ? 2.0f : 1.2f;
  _runSpeed = std::fabs(pro - _showProgress) / divisor;
}

void LauncherLayer::LoadEffect() {
  auto* effectTemplate = engine::Resources::Load<engine::GameObject>(kEffectPath);
  // _effect stays unset then, and FixedUpdate moves neither effect nor bar.
  if (effectTemplate == nullptr) return;
  engine::GameObject* root = proRoot.get();
  engine::GameObject* effect =
      engine::Instantiate(effectTemplate, root != nullptr ? root->transform() : nullptr);
  _effect = effect;
  effect->transform()->SetLocalPosition({kEffectStartX, kEffectY, 0});
  // The template may be stored inactive, so the copy is switched on explicitly.
  effect->SetActive(true);
  for (engine::ParticleSystem* particles :
       effect->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    particles->SetLoop(true);
    particles->Play(false);
  }
}

void LauncherLayer::setFinishCallback(Action callback) {
  // Compares the totals over all runs of this layer. While items are outstanding the new callback
  // replaces the stored one, which is then not called; with nothing outstanding, as in an empty
  // run (0 of 0), it runs right here and is not stored.
  if (static_cast<int>(_finishLoading.size()) < _totalPreloadCount) {
    _finishCallback = std::move(callback);
  } else if (callback) {
    callback();
  }
}

void LauncherLayer::startLoading(const Names& globalPack, const Names& preloadPack,
                                 const Names& preloadLayer, const Names& preloadAsset,
                                 const Names& preloadFont, Action callback, bool autoRelease) {
  _globalPacks = Named(globalPack);
  _preloadPacks = Named(preloadPack);
  _preloadLayers = Named(preloadLayer);
  _preloadAssets = Named(preloadAsset);
  _preloadFonts = Named(preloadFont);
  _autoRelease = autoRelease;
  // The whole run is counted before its first load starts. An item that finishes inside its own
  // start call would otherwise meet a total that is too small and end the run early.
  _totalPreloadCount +=
      static_cast<int>(_globalPacks.size() + _preloadPacks.size() + _preloadLayers.size() +
                       _preloadAssets.size() + _preloadFonts.size());
  // Has to follow the counting, or a second run on a finished layer would look complete and call
  // back at once; and it has to precede the loads, because the last item may finish during them.
  setFinishCallback(std::move(callback));
  Adapter::ReportAnalyticsDelta("startPreload");
  Report(Code::SHOW_LOADING_LAYER_SUCCESS, std::nullopt, true);
  _startDT = Clock::now();
  PreloadFonts();
  PreloadGlobalPacks();
  PreloadPacks();
  PreloadAssets();
}

void LauncherLayer::PreloadFonts() {
  // The handle is tested when the answer arrives, since the layer may have been destroyed in the
  // meantime.
  const engine::Ref<LauncherLayer> self(this);
  for (const std::string& key : _preloadFonts) {
    ReportStart(key);
    Debug::Log(Format("preloadFont: start ={0}", key));
    const Clock::time_point started = Clock::now();
    Mox::Dravel::LOOMAssetUtil::RegisterFont(key, [self, key, started](bool success) {
      if (LauncherLayer* layer = self.get()) layer->FinishItem(key, success, SecondsSince(started));
    });
  }
}

void LauncherLayer::PreloadGlobalPacks() {
  if (_globalPacks.empty()) {
    // With no global package to wait for, the layers start now, ahead of the packages and assets.
    PreloadLayers();
    return;
  }
  // Counted in full first: a package already registered answers inside its own call.
  _outstandingGlobalPacks = _globalPacks.size();
  const engine::Ref<LauncherLayer> self(this);
  // The loop walks a copy because an answer inside AddPackageEx can end the run, and the run's
  // callback may start another one that replaces _globalPacks.
  const Names packs = _globalPacks;
  for (const std::string& name : packs) {
    Debug::Log(Format("preloadGlobalPack: start ={0}", name));
    ReportStart(name);
    const Clock::time_point started = Clock::now();
    Loomkit::UIPackage::AddPackageEx(
        name, true, [self, name, started](const std::string&, Loomkit::UIPackage* package) {
          if (LauncherLayer* layer = self.get()) {
            layer->OnGlobalPackDone(name, package != nullptr, SecondsSince(started));
          }
          // Stands outside the layer test and uses only the captured name and the package, so the
          // pins do not depend on the layer being alive.
          if (package != nullptr) PinGlobalPackage(name, *package);
        });
  }
}

void LauncherLayer::OnGlobalPackDone(const std::string& name, bool success, double seconds) {
  FinishItem(name, success, seconds);
  // A failed package counts down as well, so the layers start regardless. FinishItem above cannot
  // end the run while layers are waiting, because they are already in the total. The test for zero
  // keeps the unsigned counter from wrapping.
  if (_outstandingGlobalPacks > 0 && --_outstandingGlobalPacks == 0) PreloadLayers();
}

void LauncherLayer::PreloadPacks() {
  const engine::Ref<LauncherLayer> self(this);
  while (!_preloadPacks.empty()) {
    const std::string name = TakeFront(_preloadPacks);
    Debug::Log(Format("preloadPack: start ={0}", name));
    ReportStart(name);
    const Clock::time_point started = Clock::now();
    Loomkit::UIPackage::AddPackageEx(
        name, true, [self, name, started](const std::string&, Loomkit::UIPackage* package) {
          if (LauncherLayer* layer = self.get()) {
            layer->FinishItem(name, package != nullptr, SecondsSince(started));
          }
        });
  }
}

void LauncherLayer::PreloadAssets() {
  const engine::Ref<LauncherLayer> self(this);
  while (!_preloadAssets.empty()) {
    const std::string key = TakeFront(_preloadAssets);
    Debug::Log(Format("preloadAsset: start ={0}", key));
    ReportStart(key);
    const Clock::time_point started = Clock::now();
    // The reference the load counts stays: the asset is wanted soon after.
    Mox::Dravel::AssetManager::Instance().LoadAssetAsync(
        key, Mox::Dravel::ActionObject([self, key, started](engine::Object* asset) {
          if (LauncherLayer* layer = self.get()) {
            // A missing asset answers with none and still counts as finished, so one bad key does
            // not hold up the run.
            layer->FinishItem(key, asset != nullptr, SecondsSince(started));
          }
        }));
  }
}

void LauncherLayer::PreloadLayers() {
  const engine::Ref<LauncherLayer> self(this);
  while (!_preloadLayers.empty()) {
    const std::string entry = TakeFront(_preloadLayers);
    Debug::Log(Format("preloadLayer: start ={0}", entry));
    // The first colon divides package from component: "Bag:Main" gives "Bag" and "Main", while
    // "a:b:c" would give "a" and "b:c".
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos) {
      // An entry without a colon has nothing to load. It counts as a success at once and sends no
      // start or success report.
      FinishItem(entry, true, 0, false);
      continue;
    }
    ReportStart(entry);
    const Clock::time_point started = Clock::now();
    Mox::Dravel::UIRoot* root = Mox::Dravel::UIRoot::instance.get();
    if (root == nullptr) {
      Debug::LogError(Format("preloadLayer: no UI root for {0}", entry));
      FinishItem(entry, false, SecondsSince(started));
      continue;
    }
    root->LoadComponent(entry.substr(0, colon), entry.substr(colon + 1),
                        [self, entry, started](Loomkit::GComponent* component) {
                          // The component is not kept, and it is disposed even when the layer is
                          // gone. Below, only the pointer is compared with null.
                          if (component != nullptr) component->Dispose();
                          if (LauncherLayer* layer = self.get()) {
                            layer->FinishItem(entry, component != nullptr, SecondsSince(started));
                          }
                        });
  }
}

void LauncherLayer::FinishItem(const std::string& name, bool success, double seconds, bool report) {
  _finishLoading.push_back(name);
  if (!success) Debug::Log("preloadFailed:asset = " + name);
  const int finished = static_cast<int>(_finishLoading.size());
  Debug::Log(Format("progress = {0}/{1}, asset={2}, cost={3}", finished, _totalPreloadCount, name,
                    seconds));
  const float share = static_cast<float>(finished) / static_cast<float>(_totalPreloadCount);
  if (report) {
    // Multiplied before dividing: 1 of 8 gives 12.5 and 1 of 3 gives 33.333332. The total is at
    // least 1 here, since each finished item was counted beforehand.
    const float percent =
        static_cast<float>(finished) * 100.0f / static_cast<float>(_totalPreloadCount);
    Report(Code::LOADING_FILE_SUCCESS,
           Zenk::LogParams{{"file", name}, {"percent", ShortestText(percent)}});
  }
  updateProgress(share);
  if (finished < _totalPreloadCount) return;
  Adapter::ReportAnalyticsDelta("endPreload");
  Report(Code::LOADING_FINISHED, std::nullopt, true);
  Debug::Log(Format("Loading {0} assets cost {1}", _totalPreloadCount, SecondsSince(_startDT)));
  // Taken out and cleared before the call, so that it runs once and a callback that starts another
  // run can store its own without losing it. The explicit null is needed because a moved-from
  // std::function has an unspecified state.
  Action callback = std::move(_finishCallback);
  _finishCallback = nullptr;
  if (callback) callback();
  // Comes after the callback, which can therefore still find the layer by name.
  if (_autoRelease) engine::Destroy(gameObject());
}

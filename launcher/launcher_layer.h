#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_graphic.h"

namespace Loomkit {
class UIPackage;
}  // namespace Loomkit

// The loading screen the scripts show while the client starts: a layer under "UGUI" made from
// the built-in template "prefabs/launcher-layer", with a progress bar that a particle effect
// follows and the version text. It runs preload runs on itself: fonts, global UI packages (kept
// for the whole process), UI packages, UI layers and plain assets, each item logged, counted
// and reported as launch statistics, then the run's completion callback. Totals and finished
// names accumulate over the runs of one layer. Completions hold the layer by an alive-testing
// handle: one that arrives after the layer is gone touches nothing of it (a global package's
// pins are still taken). Main thread only.
class LauncherLayer final : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "LauncherLayer";
  static constexpr const char* kTemplatePath = "prefabs/launcher-layer";
  static constexpr const char* kParentName = "UGUI";
  static constexpr const char* kLayerName = "launcherlayer";
  static constexpr const char* kEffectPath = "effects/Prefab/denglu_jindutiao_chuan";
  // Where the effect sits at progress 0, and how far it travels to progress 1.
  static constexpr float kEffectStartX = -350;
  static constexpr float kEffectY = 80;
  static constexpr float kEffectTravel = 700;

  using Action = std::function<void()>;
  using LoadCallback = std::function<void(engine::GameObject* layerObject)>;
  using Names = std::vector<std::string>;

  // Set in the template.
  engine::Ref<engine::Image> bgImg;
  engine::Ref<engine::Image> loadingBar;
  engine::Ref<engine::Text> loadingText;
  engine::Ref<engine::Text> verText;
  engine::Ref<engine::GameObject> proRoot;

  // Makes the loading screen from its template, then calls the load callback (when set) with
  // the new layer object, or with none when the template is missing.
  static void Show();
  // Starts a run on the layer "launcherlayer"; without one, on the layer that Show makes next
  // (and on every later one: the load callback stays). `parent` is not used.
  static void ShowLoading(engine::Object* parent, const Names& globalPack, const Names& preloadPack,
                          const Names& preloadLayer, const Names& preloadAsset,
                          const Names& preloadFont, Action callback, bool autoRelease);
  // The completion callback of the current run on the layer; called at once when the layer has
  // nothing left to finish. Nothing without a layer.
  static void setCallback(Action callback);
  static void DestroyLauncher();
  // "Ver {0}.{1}.{2}" of a version code: millions, thousands modulo 1000, units modulo 1000.
  static std::string VersionText(int version);

  void Start() override;
  // Each physics step moves the shown progress towards the target at the current speed; the
  // bar and the effect follow. Nothing moves without the effect.
  void FixedUpdate() override;

  // Raises the target progress (a lower one is ignored) and sets the speed to reach it.
  void updateProgress(float pro);
  void startLoading(const Names& globalPack, const Names& preloadPack, const Names& preloadLayer,
                    const Names& preloadAsset, const Names& preloadFont, Action callback,
                    bool autoRelease);

  float destProgress() const { return _destProgress; }
  float showProgress() const { return _showProgress; }
  float runSpeed() const { return _runSpeed; }
  engine::GameObject* effect() const { return _effect.get(); }
  int totalPreloadCount() const { return _totalPreloadCount; }
  const Names& finishLoading() const { return _finishLoading; }

  // Lets go of the load callback, a script function, before the Lua state closes at the
  // application's end.
  static void ResetLuaEnv();

 private:
  using Clock = std::chrono::system_clock;

  static void setLoadCallback(LoadCallback callback);
  void setFinishCallback(Action callback);
  void LoadEffect();
  void PreloadFonts();
  void PreloadGlobalPacks();
  void PreloadPacks();
  void PreloadAssets();
  void PreloadLayers();
  // One finished item; `report` is false for a layer entry that needed no load.
  void FinishItem(const std::string& name, bool success, double seconds, bool report = true);
  // The last global package's answer starts the layers.
  void OnGlobalPackDone(const std::string& name, bool success, double seconds);

  static inline LoadCallback _loadCallback;

  engine::Ref<engine::GameObject> _effect;
  Names _globalPacks;
  Names _preloadPacks;
  Names _preloadLayers;
  Names _preloadAssets;
  Names _preloadFonts;
  Names _finishLoading;
  int _totalPreloadCount = 0;
  // Global packages of the current run still to answer.
  std::size_t _outstandingGlobalPacks = 0;
  Clock::time_point _startDT = Clock::now();
  bool _autoRelease = true;
  float _destProgress = 0.1f;
  float _showProgress = 0;
  float _runSpeed = 0.05f;
  Action _finishCallback;
};

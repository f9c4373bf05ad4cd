#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/asset_loader_manager.h"
#include "core/framework_delegates.h"
#include "core/singleton.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/sprite.h"

namespace Mox::Dravel {

// The single entry through which scripts and host code get content assets by key: loads,
// preloads, template instances and releases go to AssetLoaderManager; it also starts and resets
// the catalogue, warms shaders up, preloads UI packages and carries the bundle pre-download
// queue. Main thread only.
class AssetManager : public Singleton<AssetManager> {
 public:
  static constexpr std::string_view kTypeName = "AssetManager";
  static constexpr const char* kShaderVariants = "Shaders/SVC.shadervariants";

  using ObjectKeyCallback = std::function<void(engine::Object* asset, const std::string& key)>;
  using SpriteCallback = std::function<void(engine::Sprite* sprite)>;
  using Action = std::function<void()>;
  // (URL, key, success) of one bundle of the pre-download queue.
  using BundleCallback =
      std::function<void(const std::string& first, const std::string& second, bool success)>;

  template <class T>
  void LoadAssetAsync(const std::string& key, std::function<void(T*)> onComplete) {
    AssetLoaderManager::Instance().LoadAssetAsync<T>(key, std::move(onComplete));
  }
  template <class T>
  void LoadAssetAsync(const std::string& key,
                      std::function<void(T*, const std::string&)> onComplete) {
    AssetLoaderManager::Instance().LoadAssetAsync<T>(key, std::move(onComplete));
  }
  template <class T>
  T* LoadAssetSync(const std::string& key) {
    return AssetLoaderManager::Instance().LoadAssetSync<T>(key);
  }
  template <class T>
  std::vector<T*> LoadAssetsSync(const std::vector<std::string>& keys) {
    return AssetLoaderManager::Instance().LoadAssetsSync<T>(keys);
  }

  // The forms scripts reach; a script function gets the asset and the key.
  void LoadAssetAsync(const std::string& key, ObjectKeyCallback onComplete);
  void LoadAssetAsync(const std::string& key, ActionObject onComplete);
  engine::Object* LoadAssetSync(const std::string& key);
  engine::Sprite* LoadSpriteSync(const std::string& key);
  void LoadSpriteAsync(const std::string& key, SpriteCallback onComplete);
  void InstantiateAsync(const std::string& key, ActionGameObject onComplete);
  engine::GameObject* InstantiateSync(const std::string& key);
  void PreloadAsset(const std::string& key, Action onComplete);
  // One onComplete once every entry (duplicates included) ended; never for an empty list.
  void PreloadAssets(const std::vector<std::string>& keys, Action onComplete);
  // One onComplete per catalogue locator that knows the label, once all its locations ended.
  void PreloadAssets(const std::string& label, Action onComplete);
  void PreloadShaderVariants(Action onComplete);
  void PreloadUIPackages(const std::vector<std::string>& packageNames, bool async,
                         ActionInt onProgress);
  void ReleaseAsset(const std::string& key, std::uint32_t count);
  void ClearUnUsedAssets(bool log);
  engine::Object* ClearSingleAsset(const std::string& key);
  void CheckResource();
  bool IsKeyExists(const std::string& key) const;
  std::vector<std::string> getDependentABByKey(const std::string& key) const;
  void FreeGameObject(engine::Object* obj);
  // Resident memory in MiB, or -1 when the platform cannot tell.
  static int GetUsedPssMemory();

  // The base's empty initialisation stays in reach beside the start-up.
  using Singleton<AssetManager>::Initialize;
  // Host only: the catalogue start-up (onCompleteCb runs whether or not it started) and its reset.
  void Initialize(std::function<void()> onCompleteCb);
  void Reset();

  // The bundle pre-download queue (asset_manager_bundles.cpp).
  void PredownloadBundles();
  void StartPreload(const std::vector<std::string>& priorityList);
  void PreloadBundle(const std::string& primaryKey, const std::string& bundleUrl,
                     const BundleCallback& callback);
  void StopDownload() { _isDownloading = false; }
  void OnHide() const;
  void OnActive() const;
  bool isDownloading() const { return _isDownloading; }
  // Nothing in this system fills the table; tools and tests may.
  void SetBundlesDict(std::map<std::string, std::string> bundles) {
    _bundlesDict = std::move(bundles);
  }
  const std::map<std::string, std::string>& bundlesDict() const { return _bundlesDict; }
  // The group order of the queue: a before b.
  static bool GroupBefore(const std::string& a, const std::string& b);

 private:
  friend class Singleton<AssetManager>;
  AssetManager() = default;

  void ParseBundleDict() {}
  void DoPreloadBundles(std::vector<std::string> bundleList, double delay, Action finishCB);
  void StepBundle(const std::string& key);
  void ContinueRun(const std::string& url, const std::string& key, bool success);
  void NextBundle();
  // Logs the stop line when the run was stopped; true then.
  bool EndIfStopped();
  // Runs one step of a run; an exception in it is logged and ends the run.
  void Guarded(const std::function<void()>& step);
  void CheckExistAndDownload(const std::string& bundleUrl, const std::string& bundleKey,
                             const BundleCallback& callback);
  void DownloadResource(const std::string& key, const std::string& url,
                        const BundleCallback& callback);

  std::map<std::string, std::string> _bundlesDict;
  bool _isDownloading = false;
  // The list and finish action of the run in progress.
  std::vector<std::string> _runList;
  std::size_t _runNext = 0;
  double _runDelay = 0;
  Action _runFinish;
};

}  // namespace Mox::Dravel

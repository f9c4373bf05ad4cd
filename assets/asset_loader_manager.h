#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/asset_loader.h"
#include "core/lru_cache.h"
#include "core/singleton.h"

namespace Mox::Dravel {

// One reference-counted loader per asset key, and the pool of released loaders whose assets stay
// loaded until the estimated total passes a mark. Behind AssetManager; the loading screen pins
// keys and the restart empties it. Main thread only.
class AssetLoaderManager : public Singleton<AssetLoaderManager> {
 public:
  static constexpr std::string_view kTypeName = "AssetLoaderManager";
  // Shared: the pool hands out copies of what it holds, and a loader's completions keep it for
  // the length of their callbacks.
  using LoaderPtr = std::shared_ptr<AssetLoader>;

  static constexpr std::uint32_t kThresholdMem = 471859200;      // 450 MiB
  static constexpr std::uint32_t kHighThresholdMem = 629145600;  // 600 MiB
  static constexpr std::uint32_t kStableMem = 314572800;         // 300 MiB
  // Evicted object templates beyond which the engine unloads unused assets.
  static constexpr std::uint32_t kUnloadPrefabLimit = 100;

  void Initialize(bool initNow) override;

  // The size goes into the total as the load lands (SetOnLoaded); the wrappers only add the
  // check that follows a first load.
  template <class T>
  void LoadAssetAsync(const std::string& key, std::function<void(T*)> onComplete) {
    LoaderPtr loader = GetLoader(key);
    const bool isOld = loader->isOld();
    loader->LoadAssetAsync<T>([this, isOld, onComplete = std::move(onComplete)](T* result) {
      if (onComplete) onComplete(result);
      if (!isOld) AutoCheckResource();
    });
  }
  template <class T>
  void LoadAssetAsync(const std::string& key,
                      std::function<void(T*, const std::string&)> onComplete) {
    LoaderPtr loader = GetLoader(key);
    const bool isOld = loader->isOld();
    loader->LoadAssetAsync<T>([this, key, isOld, onComplete = std::move(onComplete)](T* result) {
      if (onComplete) onComplete(result, key);
      if (!isOld) AutoCheckResource();
    });
  }
  template <class T>
  T* LoadAssetSync(const std::string& key) {
    LoaderPtr loader = GetLoader(key);
    const bool isOld = loader->isOld();
    T* result = loader->LoadAssetSync<T>();
    if (!isOld) AutoCheckResource();
    return result;
  }
  template <class T>
  std::vector<T*> LoadAssetsSync(const std::vector<std::string>& keys) {
    std::vector<T*> assets;
    assets.reserve(keys.size());
    for (const std::string& key : keys) assets.push_back(LoadAssetSync<T>(key));
    return assets;
  }

  bool HasLoader(const std::string& key) const { return _assetLoaders.contains(key); }
  std::uint32_t RetainAsset(const std::string& key);
  void ReleaseAsset(const std::string& key, std::uint32_t count);
  void CheckResource() { CheckResource(thresholdMem); }
  void AutoCheckResource() { CheckResource(highThresholdMem); }
  void AutoClearOneAsset();
  void CheckUnusedAssets();
  void ClearUnUsedAssets(bool log);
  engine::Object* ClearSingleAsset(const std::string& key);
  void ResetResEnv(bool log);

  std::string RecordLoaders() const;
  void DumpAssetLoaders() const;
  void RecordStart();
  void RecordEnd();

  // The loader of a key, live or pooled; null when it has none.
  const AssetLoader* FindLoader(const std::string& key) const;
  bool IsPooled(const std::string& key) const;
  int pooledCount() const { return _unUsedAssetLoaders.Count(); }
  std::uint32_t totalMem() const { return _totalMem; }
  std::uint32_t unUsedMem() const { return _unUsedMem; }
  std::uint32_t unloadPrefabCount() const { return _unloadPrefabCount; }

  std::uint32_t thresholdMem = 0;
  std::uint32_t highThresholdMem = 0;
  std::uint32_t stableMem = 0;

 private:
  friend class Singleton<AssetLoaderManager>;
  friend class AssetLoaderTestPeer;
  AssetLoaderManager() = default;

  LoaderPtr GetLoader(const std::string& key);
  void CheckResource(std::uint32_t mark);
  // Adds a loader's estimate to the total once, when it has one.
  void CountSize(AssetLoader& loader);
  // Takes a loader's estimate out of the total, if it went in.
  void UncountSize(AssetLoader& loader);
  std::map<std::string, std::uint32_t> Snapshot() const;

  std::unordered_map<std::string, LoaderPtr> _assetLoaders;
  LRUCache<LoaderPtr> _unUsedAssetLoaders;
  std::uint32_t _totalMem = 0;
  std::uint32_t _unUsedMem = 0;
  std::uint32_t _unloadPrefabCount = 0;
  std::optional<std::map<std::string, std::uint32_t>> _recordLoaders;
};

}  // namespace Mox::Dravel

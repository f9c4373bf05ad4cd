/*
 * Moves loaders between a live map and a pool of loaders with no references left, and keeps two
 * memory totals beside them. A size enters _totalMem when its load lands and stays there while the
 * loader is pooled; _unUsedMem covers just the pooled part. Requests go through GetLoader, which
 * revives a pooled loader before it makes a new one, and ReleaseAsset sends a loader to the pool.
 * CheckResource evicts from the pool and leaves live loaders alone.
 */
#include "assets/asset_loader_manager.h"

#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace Mox::Dravel {

namespace {

// The totals never go below 0, whatever a caller takes out.
void Subtract(std::uint32_t& total, std::uint32_t amount) {
  // Unsigned subtraction would wrap: taking 80 from 50 gives 0 here.
  total = amount < total ? total - amount : 0;
}

}  // namespace

void AssetLoaderManager::Initialize(bool /*initNow*/) {
  _assetLoaders.clear();
  _unUsedAssetLoaders.Clear();
  thresholdMem = kThresholdMem;
  highThresholdMem = kHighThresholdMem;
  stableMem = kStableMem;
  _totalMem = 0;
  _unUsedMem = 0;
  _unloadPrefabCount = 0;
}

AssetLoaderManager::LoaderPtr AssetLoaderManager::GetLoader(const std::string& key) {
  if (auto live = _assetLoaders.find(key); live != _assetLoaders.end()) return live->second;
  LoaderPtr pooled;
  if (_unUsedAssetLoaders.TryGetValue(key, pooled)) {
    _unUsedAssetLoaders.Remove(key);
    pooled->Reuse();
    // _totalMem stays as it is, because it kept counting this size while the loader was pooled.
    Subtract(_unUsedMem, pooled->size());
    _assetLoaders.emplace(key, pooled);
    return pooled;
  }
  auto made = std::make_shared<AssetLoader>(key);
  // The hook survives pooling and revival, so it is set just once, here.
  made->SetOnLoaded([this](AssetLoader& loader) { CountSize(loader); });
  _assetLoaders.emplace(key, made);
  return made;
}

void AssetLoaderManager::CountSize(AssetLoader& loader) {
  // A size of 0 leaves the flag unset, so a later load that finds a size can still be counted.
  if (loader.sizeCounted() || loader.size() == 0) return;
  _totalMem += loader.size();
  loader.SetSizeCounted(true);
}

// Has to run before DestroyAsset, which resets both the size and the flag read here.
void AssetLoaderManager::UncountSize(AssetLoader& loader) {
  if (!loader.sizeCounted()) return;
  Subtract(_totalMem, loader.size());
  loader.SetSizeCounted(false);
}

// Counts a reference without starting a load: an unknown key gets a new loader with status NONE,
// and the result is 1.
std::uint32_t AssetLoaderManager::RetainAsset(const std::string& key) {
  LoaderPtr loader = GetLoader(key);
  loader->Retain();
  return loader->RefCount();
}

void AssetLoaderManager::ReleaseAsset(const std::string& key, std::uint32_t count) {
  auto live = _assetLoaders.find(key);
  if (live == _assetLoaders.end()) return;
  // This copy keeps the loader alive once its map entry is erased.
  LoaderPtr loader = live->second;
  loader->Release(count);
  if (loader->loaderStatus() != AssetLoaderStatus::DISPOSED) return;
  _assetLoaders.erase(live);
  _unUsedAssetLoaders.Set(key, loader);
  _unUsedMem += loader->size();
}

void AssetLoaderManager::AutoClearOneAsset() {
  // CheckResource loops until _unUsedMem is 0, so an empty pool has to reset it or that loop could
  // run forever.
  if (_unUsedAssetLoaders.Count() == 0) {
    _unUsedMem = 0;
    return;
  }
  LoaderPtr loader = _unUsedAssetLoaders.PopTail();
  Subtract(_unUsedMem, loader->size());
  UncountSize(*loader);
  if (loader->prefab()) ++_unloadPrefabCount;
  loader->DestroyAsset(false);
}

void AssetLoaderManager::CheckResource(std::uint32_t mark) {
  // The mark starts an eviction and stableMem ends it: at 500 MiB with a mark of 450, loaders go
  // until the total is at most 300 or no pooled size is left.
  if (_totalMem <= mark || _unUsedMem == 0) return;
  while (_totalMem > stableMem && _unUsedMem != 0) AutoClearOneAsset();
  CheckUnusedAssets();
}

void AssetLoaderManager::CheckUnusedAssets() {
  if (_unloadPrefabCount <= kUnloadPrefabLimit) return;
  engine::Resources::UnloadUnusedAssets();
  _unloadPrefabCount = 0;
}

void AssetLoaderManager::ClearUnUsedAssets(bool log) {
  for (const auto& [key, node] : _unUsedAssetLoaders.GetDict()) {
    AssetLoader& loader = *node->Value;
    Subtract(_unUsedMem, loader.size());
    UncountSize(loader);
    loader.DestroyAsset(log);
  }
  // Emptied after the loop, since removing entries inside it would disturb the iteration.
  _unUsedAssetLoaders.Clear();
}

engine::Object* AssetLoaderManager::ClearSingleAsset(const std::string& key) {
  LoaderPtr loader;
  if (!_unUsedAssetLoaders.TryGetValue(key, loader)) return nullptr;
  // Read before DestroyAsset, which replaces the handle the pointer comes from.
  engine::Object* asset = loader->asset();
  Subtract(_unUsedMem, loader->size());
  UncountSize(*loader);
  loader->DestroyAsset(false);
  _unUsedAssetLoaders.Remove(key);
  return asset;
}

void AssetLoaderManager::ResetResEnv(bool log) {
  for (auto& [key, loader] : _assetLoaders) {
    UncountSize(*loader);
    loader->DestroyAsset(log);
  }
  _assetLoaders.clear();
  ClearUnUsedAssets(log);
}

const AssetLoader* AssetLoaderManager::FindLoader(const std::string& key) const {
  if (auto live = _assetLoaders.find(key); live != _assetLoaders.end()) return live->second.get();
  LoaderPtr pooled;
  return _unUsedAssetLoaders.TryGetValue(key, pooled) ? pooled.get() : nullptr;
}

bool AssetLoaderManager::IsPooled(const std::string& key) const {
  return _unUsedAssetLoaders.GetDict().contains(key);
}

std::string AssetLoaderManager::RecordLoaders() const {
  std::string keys;
  for (const auto& [key, loader] : _assetLoaders) keys += key + "\n";
  return keys;
}

void AssetLoaderManager::DumpAssetLoaders() const {
  using engine::Debug;
  using engine::LogType;
  Debug::LogFormat(LogType::Log, "[mem] DumpAssetLoaders _assetLoaders: {0}", _assetLoaders.size());
  for (const auto& [key, loader] : _assetLoaders) {
    Debug::LogFormat(LogType::Log, "[mem] key ={0}, ref={1}, size={2}", key, loader->RefCount(),
                     loader->size());
  }
  Debug::LogFormat(LogType::Log, "\n[mem] DumpAssetLoaders _unUsedAssetLoaders: {0}",
                   _unUsedAssetLoaders.Count());
  for (const auto& [key, node] : _unUsedAssetLoaders.GetDict()) {
    Debug::LogFormat(LogType::Log, "[mem] key ={0}, ref={1}, size={2}", key,
                     node->Value->RefCount(), node->Value->size());
  }
}

std::map<std::string, std::uint32_t> AssetLoaderManager::Snapshot() const {
  std::map<std::string, std::uint32_t> counts;
  for (const auto& [key, loader] : _assetLoaders) counts[key] = loader->RefCount();
  return counts;
}

void AssetLoaderManager::RecordStart() {
  _recordLoaders = Snapshot();
}

void AssetLoaderManager::RecordEnd() {
  using engine::Debug;
  using engine::LogType;
  // Without a RecordStart the earlier state is empty, so each live key is logged as added. A key
  // in both snapshots is not logged, even when its count changed.
  std::map<std::string, std::uint32_t> before =
      _recordLoaders.value_or(std::map<std::string, std::uint32_t>{});
  std::map<std::string, std::uint32_t> after = Snapshot();
  Debug::LogFormat(LogType::Log, "[mem] RecordEnd: {0}  --> {1}", before.size(), after.size());
  for (const auto& [key, count] : before) {
    if (!after.contains(key))
      Debug::LogFormat(LogType::Log, "[mem] remove key={0}, ref={1}", key, count);
  }
  for (const auto& [key, count] : after) {
    if (!before.contains(key))
      Debug::LogFormat(LogType::Log, "[mem] add key={0}, ref={1}", key, count);
  }
  // The end of this recording becomes the start of the next.
  _recordLoaders = std::move(after);
}

}  // namespace Mox::Dravel

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/catalog/async_operation_handle.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/object.h"

namespace Mox::Dravel {

enum class AssetLoaderStatus { NONE = 0, LOADED = 1, LOADING = 2, DISPOSED = 3 };

// One asset key's reference count, its catalogue load (asynchronous with retries, or
// synchronous) and the estimated memory of what it holds. Owned by AssetLoaderManager.
// Main thread only.
class AssetLoader : public std::enable_shared_from_this<AssetLoader> {
 public:
  using ObjectCallback = std::function<void(engine::Object* asset)>;
  using LoadedHook = std::function<void(AssetLoader& loader)>;
  using OperationHandle = catalog::AsyncOperationHandle<engine::Object>;

  static constexpr std::uint32_t kMaxRetries = 3;
  // Estimated bytes per texture pixel; a template's texture counts twice.
  static constexpr float kBytesPerPixel = 0.445f;
  static constexpr float kPrefabFactor = 2.0f;
  static constexpr const char* kRetryWarning = "[Loader] LoadAssetAsync {0} fail: retry={1}";

  explicit AssetLoader(std::string key) : _assetName(std::move(key)) {}
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;
  ~AssetLoader();

  // Counts one reference; onComplete gets the asset as T, or null after the last retry failed.
  // Runs onComplete before returning when the asset is loaded already.
  template <class T>
  void LoadAssetAsync(std::function<void(T*)> onComplete) {
    ObjectCallback typed;
    if (onComplete) {
      typed = [onComplete = std::move(onComplete)](engine::Object* asset) {
        onComplete(dynamic_cast<T*>(asset));
      };
    }
    LoadAsync(&StartAsync<T>, std::move(typed));
  }

  // Counts one reference, failed or not; blocks until the catalogue load is complete.
  template <class T>
  T* LoadAssetSync() {
    return dynamic_cast<T*>(LoadSync(&StartSync<T>));
  }

  void calcAssetSize(engine::Object* asset);
  void Release(std::uint32_t count);
  void DestroyAsset(bool log);
  // Back from the pool: loaded after a successful load, still loading when its operation has not
  // ended, otherwise not loaded.
  void Reuse();
  void Retain() { ++_refCount; }

  AssetLoaderStatus loaderStatus() const { return _loaderStatus; }
  std::uint32_t RefCount() const { return _refCount; }
  std::uint32_t size() const { return _size; }
  bool prefab() const { return isPrefab; }
  engine::Object* asset() const { return _opHandle.Result(); }
  bool isOld() const {
    return _loaderStatus == AssetLoaderStatus::LOADED ||
           _loaderStatus == AssetLoaderStatus::LOADING;
  }
  const std::string& assetName() const { return _assetName; }

  // Runs each time a load lands with its asset, once the size is estimated and before any
  // request is answered, whoever holds the references: the manager counts the size there.
  void SetOnLoaded(LoadedHook onLoaded) { _onLoaded = std::move(onLoaded); }
  // Whether the size is in the manager's total: a size goes in once and comes out once.
  bool sizeCounted() const { return _sizeCounted; }
  void SetSizeCounted(bool counted) { _sizeCounted = counted; }

 private:
  friend class AssetLoaderTestPeer;
  using Starter = OperationHandle (*)(const std::string& key);

  template <class T>
  static OperationHandle StartAsync(const std::string& key) {
    return catalog::Catalog::Instance().LoadAssetAsync<T>(key);
  }
  template <class T>
  static OperationHandle StartSync(const std::string& key) {
    return catalog::Catalog::Instance().LoadAssetSync<T>(key);
  }

  void LoadAsync(Starter start, ObjectCallback onComplete);
  engine::Object* LoadSync(Starter start);
  void StartOperation(Starter start, bool async);
  void OnCompleted(const OperationHandle& operation);
  void Loaded(engine::Object* asset);
  void TakeBackReference() {
    if (_refCount > 0) --_refCount;
  }

  AssetLoaderStatus _loaderStatus = AssetLoaderStatus::NONE;
  OperationHandle _opHandle;
  // How the running asynchronous load was started, so a retry starts the same typed load.
  Starter _asyncStart = nullptr;
  // The requests waiting on the running asynchronous load; each gets its own call.
  std::vector<ObjectCallback> _waiting;
  LoadedHook _onLoaded;
  std::string _assetName;
  std::uint32_t _refCount = 0;
  std::uint32_t _retryCount = 0;
  std::uint32_t _size = 0;
  bool isPrefab = false;
  bool _sizeCounted = false;
};

}  // namespace Mox::Dravel

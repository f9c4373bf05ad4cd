#include "assets/asset_loader.h"

#include "core/guarded_call.h"

#include "platform/engine/format.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/renderer.h"
#include "platform/engine/texture.h"

namespace Mox::Dravel {

namespace {

// Texture memory as the pool's marks count it: the pixel count in single precision.
std::uint32_t TextureEstimate(const engine::Texture2D& texture, float factor) {
  const int pixels = texture.width() * texture.height();
  return static_cast<std::uint32_t>(static_cast<float>(pixels) * AssetLoader::kBytesPerPixel *
                                    factor);
}

}  // namespace

AssetLoader::~AssetLoader() {
  _opHandle.Release();
}

void AssetLoader::LoadAsync(Starter start, ObjectCallback onComplete) {
  Retain();
  switch (_loaderStatus) {
    case AssetLoaderStatus::LOADED:
      if (onComplete) onComplete(_opHandle.Result());
      return;
    case AssetLoaderStatus::LOADING:
      _waiting.push_back(std::move(onComplete));
      return;
    case AssetLoaderStatus::NONE:
    case AssetLoaderStatus::DISPOSED:
      break;
  }
  _waiting.push_back(std::move(onComplete));
  _asyncStart = start;
  StartOperation(start, true);
}

void AssetLoader::StartOperation(Starter start, bool async) {
  // The handle of an earlier load goes back to the catalogue before it is replaced.
  _opHandle.Release();
  _loaderStatus = AssetLoaderStatus::LOADING;
  _opHandle = start(_assetName);
  if (!async) return;
  std::weak_ptr<AssetLoader> weak = weak_from_this();
  _opHandle.AddCompleted([weak](const OperationHandle& operation) {
    if (std::shared_ptr<AssetLoader> self = weak.lock()) self->OnCompleted(operation);
  });
}

void AssetLoader::OnCompleted(const OperationHandle& operation) {
  // A completion of an operation this loader no longer holds (destroyed, or replaced by a
  // synchronous load) has nobody left to serve.
  if (!(operation == _opHandle)) return;
  if (_loaderStatus == AssetLoaderStatus::DISPOSED) {
    // The load ends here, retries and all: a later request starts a load of its own.
    _retryCount = 0;
    _asyncStart = nullptr;
    engine::Debug::Log("[Loader] " + _assetName + " assetLoader is disposed.");
    return;
  }
  std::vector<ObjectCallback> waiting = std::move(_waiting);
  _waiting.clear();
  engine::Object* result = nullptr;
  if (operation.Status() == catalog::AsyncOperationStatus::Succeeded) {
    _retryCount = 0;
    _asyncStart = nullptr;
    result = operation.Result();
    Loaded(result);
  } else {
    _loaderStatus = AssetLoaderStatus::NONE;
    if (_retryCount < kMaxRetries) {
      // One retry per failed operation, whatever the number of requests waiting on it: each
      // request's reference is taken back and counted again by the new load.
      engine::Debug::LogFormat(engine::LogType::Warning, kRetryWarning, _assetName, _retryCount);
      ++_retryCount;
      _waiting = std::move(waiting);
      StartOperation(_asyncStart, true);
      return;
    }
    _retryCount = 0;
    _asyncStart = nullptr;
    engine::Debug::LogError("[Loader] LoadAssetAsync " + _assetName + " fail.");
    for (std::size_t i = 0; i < waiting.size(); ++i) TakeBackReference();
  }
  // A callback may release or load this key again: the loader outlives the calls. Each request
  // hears its answer, whatever an earlier one's callback did.
  std::shared_ptr<AssetLoader> keep = shared_from_this();
  for (const ObjectCallback& callback : waiting) CallGuarded(callback, result);
}

engine::Object* AssetLoader::LoadSync(Starter start) {
  Retain();
  if (_loaderStatus == AssetLoaderStatus::LOADED) return _opHandle.Result();
  if (_loaderStatus != AssetLoaderStatus::LOADING) {
    _asyncStart = nullptr;
    StartOperation(start, false);
  }
  // A running asynchronous load is finished here; its waiters are served on the way.
  OperationHandle operation = _opHandle;
  engine::Object* result = operation.IsDone() ? operation.Result() : operation.WaitForCompletion();
  if (result != nullptr) {
    Loaded(result);
    return result;
  }
  engine::Debug::LogError("[Loader] LoadAssetSync " + _assetName + " fail");
  // A retry that the asynchronous completion started keeps its state.
  if (operation == _opHandle) _loaderStatus = AssetLoaderStatus::NONE;
  return nullptr;
}

void AssetLoader::Loaded(engine::Object* asset) {
  _loaderStatus = AssetLoaderStatus::LOADED;
  calcAssetSize(asset);
  if (_onLoaded) _onLoaded(*this);
}

void AssetLoader::calcAssetSize(engine::Object* asset) {
  if (_size != 0 || asset == nullptr) return;
  if (auto* texture = dynamic_cast<engine::Texture2D*>(asset)) {
    _size = TextureEstimate(*texture, 1.0f);
    return;
  }
  if (auto* prefab = dynamic_cast<engine::GameObject*>(asset)) {
    isPrefab = true;
    auto* renderer = prefab->GetComponentInChildren<engine::Renderer>();
    engine::Material* material = renderer != nullptr ? renderer->sharedMaterial() : nullptr;
    engine::Texture2D* texture = material != nullptr ? material->mainTexture() : nullptr;
    if (texture != nullptr) _size = TextureEstimate(*texture, kPrefabFactor);
  }
}

void AssetLoader::Release(std::uint32_t count) {
  if (count < _refCount) {
    _refCount -= count;
    return;
  }
  _refCount = 0;
  _loaderStatus = AssetLoaderStatus::DISPOSED;
  // Requests still waiting were given back with the references: they are not answered.
  _waiting.clear();
}

void AssetLoader::DestroyAsset(bool /*log*/) {
  _opHandle.Release();
  _opHandle = OperationHandle();
  _asyncStart = nullptr;
  _waiting.clear();
  _assetName.clear();
  _refCount = 0;
  _size = 0;
  isPrefab = false;
  _sizeCounted = false;
  _loaderStatus = AssetLoaderStatus::NONE;
}

void AssetLoader::Reuse() {
  // A load that failed, or never started, leaves nothing to serve: the next request loads again.
  if (!_opHandle.IsDone()) {
    _loaderStatus = AssetLoaderStatus::LOADING;
  } else if (_opHandle.Status() == catalog::AsyncOperationStatus::Succeeded) {
    _loaderStatus = AssetLoaderStatus::LOADED;
  } else {
    _loaderStatus = AssetLoaderStatus::NONE;
  }
}

}  // namespace Mox::Dravel

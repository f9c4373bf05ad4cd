#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/catalog/async_operation_handle.h"
#include "platform/catalog/resource_location.h"
#include "platform/catalog/resource_locator.h"

namespace catalog {

// The keyed asset-bundle catalogue: start-up from the shipped-data folder's "aa", locators that
// map keys and labels to locations, typed loads of assets out of bundle files (zip), and the
// internal-id transform applied to every location it resolves (the catalogue's own data files
// included). Asynchronous operations complete on a later frame, through the engine's main-thread
// queue; the synchronous load finishes before it returns. Resolved files must lie inside the
// shipped-data or the persistent-data folder.
//
// Main thread only: the thread that steps the engine.
class Catalog {
 public:
  using InternalIdTransform = std::function<std::string(const ResourceLocation& location)>;

  // How asynchronous operations complete (a test hook): on the next frame, before the call
  // returns, or only when CompleteHeld or a wait runs them.
  enum class CompletionMode { NextFrame, Immediate, Held };

  static constexpr const char* kContentFolder = "aa";
  static constexpr const char* kSettingsFile = "settings.json";
  static constexpr const char* kCatalogFile = "catalog.json";
  static constexpr const char* kBundleFailedLog = "the bundle failed ";

  // The process-wide catalogue the system uses.
  static Catalog& Instance();
  // A fresh process-wide catalogue (tests, restarts of the player).
  static void ResetInstance();

  Catalog();
  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // The shipped-data folder followed by "/aa": the prefix of every stored bundle and data-file id.
  static std::string RuntimePath();

  // Reads "settings.json", then each content catalogue it names, through the transform, and
  // adds a locator per catalogue; the result is the last locator added. When start-up was
  // already started, an operation that has already succeeded. With autoReleaseHandle the handle
  // is released once its Completed event has been raised.
  AsyncOperationHandle<ResourceLocator> InitializeAsync(bool autoReleaseHandle = true);
  bool hasStartedInitialization() const;
  // False lets the next InitializeAsync read the catalogue again.
  void updateStartedInitialization(bool started);

  void AddResourceLocator(std::shared_ptr<ResourceLocator> locator);
  void RemoveResourceLocator(const std::shared_ptr<ResourceLocator>& locator);
  void ClearResourceLocators();
  const std::vector<std::shared_ptr<ResourceLocator>>& ResourceLocators() const;
  // The locations of the first locator, in registration order, that locates the key.
  std::vector<LocationPtr> Locate(const std::string& key, std::type_index type) const;

  // Replaces any earlier transform; an empty one leaves ids as stored.
  void SetInternalIdTransformFunc(InternalIdTransform transform);
  const InternalIdTransform& InternalIdTransformFunc() const;
  std::string TransformInternalId(const ResourceLocation& location) const;

  template <class T>
  AsyncOperationHandle<T> LoadAssetAsync(const std::string& key) {
    return AsyncOperationHandle<T>(StartLoad(key, nullptr, typeid(T), false));
  }
  template <class T>
  AsyncOperationHandle<T> LoadAssetAsync(const LocationPtr& location) {
    return AsyncOperationHandle<T>(StartLoad(location->PrimaryKey(), location, typeid(T), false));
  }
  // Done when it returns. A bundle that cannot be read logs kBundleFailedLog + its path.
  template <class T>
  AsyncOperationHandle<T> LoadAssetSync(const std::string& key) {
    return AsyncOperationHandle<T>(StartLoad(key, nullptr, typeid(T), true));
  }

  // Some locator, in registration order, locates the key as an engine object.
  bool hasKey(const std::string& key) const;
  // The stored internal ids (no transform) of the dependencies of the first location of the
  // first locator that locates the key as an engine object; empty when there is none.
  std::vector<std::string> getDependentABByKey(const std::string& key) const;

  // Test hooks. Injected failures count loads (asynchronous and synchronous) as they start.
  void SetCompletionMode(CompletionMode mode);
  void FailNextLoads(const std::string& key, int count);
  void FailAlways(const std::string& key);
  void ClearInjectedFailures();
  // Runs the operations held back in CompletionMode::Held, in start order; returns how many.
  int CompleteHeld();
  int heldCount() const;

 private:
  struct State;
  std::shared_ptr<detail::OperationState> StartLoad(const std::string& key, LocationPtr location,
                                                    std::type_index type, bool sync);
  void Schedule(const std::shared_ptr<detail::OperationState>& operation);
  static void RunLoad(State& state, const std::string& key, const LocationPtr& given,
                      std::type_index type, bool injectedFailure,
                      detail::OperationState& operation);

  std::shared_ptr<State> state_;
};

}  // namespace catalog

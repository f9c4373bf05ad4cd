/*
 * Turns keys into live engine assets: start-up fills a list of locators, a locator maps a key to a
 * location, and the location names an entry and the bundles to open for it. Start-up and loads are
 * both wrapped in an operation that Schedule runs now, on the next frame or when asked, except
 * that a synchronous load runs directly. They share one State, which operations reach through a
 * weak pointer, so one that outlives its catalogue fails instead of touching freed data.
 * Locations, the transform and the locators are read when the work runs, not when it is requested.
 */
#include "platform/catalog/catalog.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/catalog/asset_reader.h"
#include "platform/catalog/bundle_file.h"
#include "platform/catalog/content_catalog.h"
#include "platform/catalog/content_path.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/relative_path.h"

namespace catalog {
namespace {

// A location's id as the installed transform resolves it. Called through a copy: a transform
// may replace or clear itself while it runs.
std::string Resolve(Catalog::InternalIdTransform transform, const ResourceLocation& location) {
  return transform ? transform(location) : location.InternalId();
}

}  // namespace

// Owned by the catalogue alone; a running operation locks it for the length of its work.
struct Catalog::State {
  std::vector<std::shared_ptr<ResourceLocator>> locators;
  InternalIdTransform transform;
  bool started = false;
  // The start-up still to finish: loads asked for meanwhile finish it first.
  std::shared_ptr<detail::OperationState> initialization;
  CompletionMode mode = CompletionMode::NextFrame;
  // Loads still to fail, by key; an entry is erased when its count runs out.
  std::map<std::string, int> failNext;
  std::set<std::string> failAlways;
  std::vector<std::shared_ptr<detail::OperationState>> held;
  // Keys being loaded, outermost first: an asset reference back to one of them is a cycle.
  std::set<std::string> loading;

  std::string Transform(const ResourceLocation& location) const {
    return Resolve(transform, location);
  }

  std::vector<LocationPtr> Locate(const std::string& key, std::type_index type) const {
    std::vector<LocationPtr> found;
    for (const auto& locator : locators) {
      // The first locator that knows the key ends the search, so locations from different locators
      // are not merged.
      if (locator->Locate(key, type, found)) break;
    }
    return found;
  }
};

namespace {

using OperationPtr = std::shared_ptr<detail::OperationState>;

void FailWithLog(detail::OperationState& operation, const std::string& error) {
  engine::Debug::LogError(error);
  operation.Fail(error);
}

// Tested on the path after the transform, which may therefore move a file from the shipped-data
// folder to the persistent one but not outside both.
bool InsideAppFolders(const std::string& path) {
  return IsInsideFolder(path, engine::Application::streamingAssetsPath()) ||
         IsInsideFolder(path, engine::Application::persistentDataPath());
}

// The file a data-file location resolves to, or why it cannot be read.
bool ReadDataFile(const std::string& path, std::string& text, std::string& error) {
  if (!InsideAppFolders(path)) {
    error = "outside the app's folders";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open the file";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// Each catalogue's locator is added as soon as it is read, in the order the settings name them,
// and that order decides which one answers for a key they share. Settings that name no catalogue
// still succeed, with a null result.
void RunInitialize(const Catalog::InternalIdTransform& transform,
                   std::vector<std::shared_ptr<ResourceLocator>>& locators,
                   detail::OperationState& operation) {
  const std::string runtimePath = Catalog::RuntimePath();
  const ResourceLocation settingsLocation(Catalog::kSettingsFile,
                                          runtimePath + "/" + Catalog::kSettingsFile,
                                          ResourceLocationKind::RuntimeSettings);
  const std::string settingsPath = Resolve(transform, settingsLocation);
  std::string text;
  std::string error;
  if (!ReadDataFile(settingsPath, text, error)) {
    return FailWithLog(operation, "catalog: runtime settings " + settingsPath + ": " + error);
  }
  RuntimeSettings settings = ReadRuntimeSettings(text);
  if (!settings.error.empty()) {
    return FailWithLog(operation, "catalog: " + settingsPath + ": " + settings.error);
  }
  std::shared_ptr<ResourceLocator> last;
  for (const std::string& name : settings.catalogs) {
    const ResourceLocation catalogLocation(name, runtimePath + "/" + name,
                                           ResourceLocationKind::ContentCatalog);
    const std::string catalogPath = Resolve(transform, catalogLocation);
    if (!ReadDataFile(catalogPath, text, error)) {
      return FailWithLog(operation, "catalog: content catalogue " + catalogPath + ": " + error);
    }
    ContentCatalogData data = ReadContentCatalog(text, runtimePath);
    if (!data.locator) return FailWithLog(operation, "catalog: " + catalogPath + ": " + data.error);
    last = data.locator;
    locators.push_back(std::move(data.locator));
  }
  operation.Succeed(std::static_pointer_cast<void>(last));
}

// The bundles of an asset location, opened in dependency order.
bool OpenBundles(const Catalog::InternalIdTransform& transform, const ResourceLocation& location,
                 std::vector<std::unique_ptr<BundleFile>>& bundles,
                 detail::OperationState& operation) {
  for (const LocationPtr& dependency : location.Dependencies()) {
    // Dependencies of other kinds have no archive to open.
    if (dependency->Kind() != ResourceLocationKind::Bundle) continue;
    const std::string path = Resolve(transform, *dependency);
    BundleFile::Opened opened;
    if (InsideAppFolders(path)) {
      opened = BundleFile::Open(path);
    } else {
      opened.error = "outside the app's folders";
    }
    if (!opened.bundle) {
      // The log line ends at the path; the reason it failed goes only into the operation's error.
      engine::Debug::LogError(Catalog::kBundleFailedLog + path);
      operation.Fail(Catalog::kBundleFailedLog + path + ": " + opened.error);
      return false;
    }
    bundles.push_back(std::move(opened.bundle));
  }
  return true;
}

// Checks the location's kind and type before opening a bundle, so a mismatch costs no file access.
// The bundles stay open until this returns, because the reader may come back for further entries,
// such as a material's texture.
void LoadLocation(const Catalog::InternalIdTransform& transform, const ResourceLocation& location,
                  std::type_index type, const engine::AssetResolver& resolveAsset,
                  detail::OperationState& operation) {
  if (location.Kind() != ResourceLocationKind::Asset) {
    return FailWithLog(operation, "catalog: " + location.PrimaryKey() + " is not an asset");
  }
  if (!KindServes(location.assetKind(), type)) {
    return FailWithLog(operation, "catalog: \"" + location.PrimaryKey() + "\" is a " +
                                      KindDisplayName(location.assetKind()) + ", not a " +
                                      TypeDisplayName(type));
  }
  std::vector<std::unique_ptr<BundleFile>> bundles;
  if (!OpenBundles(transform, location, bundles, operation)) return;
  const std::string entry = Resolve(transform, location);
  if (!engine::IsSafeRelativePath(entry)) {
    return FailWithLog(operation, "catalog: entry \"" + entry + "\" is not a safe relative path");
  }
  // Captures the bundles by reference, so it must not be kept beyond this load. The first bundle
  // that contains the name settles the answer: if its entry cannot be read, later bundles are not
  // tried.
  auto readEntry = [&bundles](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    for (const auto& bundle : bundles) {
      if (bundle->Contains(name)) return bundle->Read(name);
    }
    return std::nullopt;
  };
  std::optional<std::vector<std::uint8_t>> bytes = readEntry(entry);
  if (!bytes) {
    // All the opened bundles were searched; the message names just the first.
    const std::string where = bundles.empty() ? std::string("no bundle") : bundles.front()->path();
    return FailWithLog(operation,
                       "catalog: entry \"" + entry + "\" is missing from bundle " + where);
  }
  AssetReader::Result read = AssetReader(readEntry, resolveAsset)
                                 .Read(entry, location.assetKind(), type, std::move(*bytes));
  if (read.asset == nullptr) {
    return FailWithLog(operation,
                       "catalog: cannot load \"" + location.PrimaryKey() + "\": " + read.error);
  }
  operation.Succeed(read.asset);
}

}  // namespace

// Does one load from start to end and leaves the outcome in the operation. It also calls itself
// through the resolver for assets that refer to other keys, so a single load can go several keys
// deep before it returns.
void Catalog::RunLoad(State& state, const std::string& key, const LocationPtr& given,
                      std::type_index type, bool injectedFailure,
                      detail::OperationState& operation) {
  // Comes first, so an injected failure neither finishes the start-up nor looks up the key.
  if (injectedFailure) {
    return FailWithLog(operation, "catalog: injected failure loading \"" + key + "\"");
  }
  // Does nothing once the start-up has run. If it failed, the load goes on with the locators there
  // are.
  if (state.initialization) detail::OperationState::Run(state.initialization);
  LocationPtr location = given;
  if (!location) {
    std::vector<LocationPtr> found = state.Locate(key, type);
    if (found.empty()) {
      // A second lookup as any object tells a wrong type from an unknown key. If the key holds a
      // texture and a material was asked for, the first search can come back empty while this one
      // finds the texture, and the message names both types.
      std::vector<LocationPtr> any = state.Locate(key, typeid(engine::Object));
      if (any.empty())
        return FailWithLog(operation, "catalog: no location for key \"" + key + "\"");
      return FailWithLog(operation, "catalog: \"" + key + "\" is a " +
                                        KindDisplayName(any.front()->assetKind()) + ", not a " +
                                        TypeDisplayName(type));
    }
    location = found.front();
  }
  // {"asset": KEY} inside the asset loads that key synchronously, as any object.
  const engine::AssetResolver resolveAsset = [&state](const std::string& referenced,
                                                      std::string& error) -> engine::Object* {
    // If a refers to b and b refers to a, the set holds a, then a and b, and the second request
    // for a stops here instead of recursing without end.
    if (state.loading.contains(referenced)) {
      error = "it refers back to an asset being loaded";
      return nullptr;
    }
    // Has no work and is never run; it only receives the status, error and asset that RunLoad
    // writes.
    detail::OperationState nested(nullptr);
    RunLoad(state, referenced, nullptr, typeid(engine::Object), false, nested);
    if (nested.status() != AsyncOperationStatus::Succeeded) {
      error = nested.error();
      return nullptr;
    }
    return nested.asset();
  };
  // False when an outer load of the same key already put it in the set. That load then erases it,
  // so an inner one does not end the cycle check early.
  const bool outermost = state.loading.insert(key).second;
  LoadLocation(state.transform, *location, type, resolveAsset, operation);
  if (outermost) state.loading.erase(key);
}

namespace {

// A local static, so the slot exists whenever it is first asked for, even during static
// initialization.
std::unique_ptr<Catalog>& InstanceSlot() {
  static std::unique_ptr<Catalog> instance;
  return instance;
}

}  // namespace

Catalog& Catalog::Instance() {
  std::unique_ptr<Catalog>& slot = InstanceSlot();
  if (!slot) slot = std::make_unique<Catalog>();
  return *slot;
}

void Catalog::ResetInstance() {
  // Destroys the previous catalogue: references to it become invalid, and its operations still
  // queued fail when they run.
  InstanceSlot() = std::make_unique<Catalog>();
}

Catalog::Catalog() : state_(std::make_shared<State>()) {}
Catalog::~Catalog() = default;

std::string Catalog::RuntimePath() {
  return engine::Application::streamingAssetsPath() + "/" + kContentFolder;
}

AsyncOperationHandle<ResourceLocator> Catalog::InitializeAsync(bool autoReleaseHandle) {
  // Answers from the locators present now, without waiting for a start-up still pending: the
  // result is the last one, or null when there is none. This handle is not released automatically.
  if (state_->started) {
    std::shared_ptr<ResourceLocator> last =
        state_->locators.empty() ? nullptr : state_->locators.back();
    auto done = std::make_shared<detail::OperationState>([last](detail::OperationState& operation) {
      operation.Succeed(std::static_pointer_cast<void>(last));
    });
    detail::OperationState::Run(done);
    return AsyncOperationHandle<ResourceLocator>(done);
  }
  state_->started = true;
  // Weak because the state keeps the operation, in initialization and perhaps in held; a shared
  // pointer in the work would make a cycle that keeps both alive until it runs.
  std::weak_ptr<State> weak = state_;
  auto operation = std::make_shared<detail::OperationState>([weak](detail::OperationState& op) {
    std::shared_ptr<State> state = weak.lock();
    if (!state) return op.Fail("catalog: gone before its start-up ran");
    RunInitialize(state->transform, state->locators, op);
  });
  // This and the next assignment must precede Schedule, which in Immediate mode runs the start-up
  // before it returns. The handle returned is then already released if autoReleaseHandle is set.
  operation->SetReleaseWhenDone(autoReleaseHandle);
  state_->initialization = operation;
  AsyncOperationHandle<ResourceLocator> handle(operation);
  Schedule(operation);
  return handle;
}

bool Catalog::hasStartedInitialization() const {
  return state_->started;
}

void Catalog::updateStartedInitialization(bool started) {
  state_->started = started;
}

void Catalog::AddResourceLocator(std::shared_ptr<ResourceLocator> locator) {
  if (locator) state_->locators.push_back(std::move(locator));
}

void Catalog::RemoveResourceLocator(const std::shared_ptr<ResourceLocator>& locator) {
  // Removes every occurrence, so a locator added twice is gone after one call.
  std::erase(state_->locators, locator);
}

void Catalog::ClearResourceLocators() {
  state_->locators.clear();
}

// Refers to the live list: adding or removing a locator invalidates iterators into it.
const std::vector<std::shared_ptr<ResourceLocator>>& Catalog::ResourceLocators() const {
  return state_->locators;
}

std::vector<LocationPtr> Catalog::Locate(const std::string& key, std::type_index type) const {
  return state_->Locate(key, type);
}

void Catalog::SetInternalIdTransformFunc(InternalIdTransform transform) {
  // Loads already scheduled use the new function too, since they read it when they run.
  state_->transform = std::move(transform);
}

const Catalog::InternalIdTransform& Catalog::InternalIdTransformFunc() const {
  return state_->transform;
}

std::string Catalog::TransformInternalId(const ResourceLocation& location) const {
  return state_->Transform(location);
}

// Does not finish a pending start-up as a load does, so keys from its catalogues are not found
// until it has run.
bool Catalog::hasKey(const std::string& key) const {
  return !state_->Locate(key, typeid(engine::Object)).empty();
}

std::vector<std::string> Catalog::getDependentABByKey(const std::string& key) const {
  std::vector<std::string> ids;
  std::vector<LocationPtr> found = state_->Locate(key, typeid(engine::Object));
  if (found.empty()) return ids;
  for (const LocationPtr& dependency : found.front()->Dependencies()) {
    ids.push_back(dependency->InternalId());
  }
  return ids;
}

void Catalog::SetCompletionMode(CompletionMode mode) {
  state_->mode = mode;
}

void Catalog::FailNextLoads(const std::string& key, int count) {
  // Replaces any count left for the key instead of adding to it.
  state_->failNext[key] = count;
}

void Catalog::FailAlways(const std::string& key) {
  state_->failAlways.insert(key);
}

void Catalog::ClearInjectedFailures() {
  state_->failNext.clear();
  state_->failAlways.clear();
}

int Catalog::CompleteHeld() {
  // Taken out first, because a completion may start another load, which then joins the emptied
  // list and waits for the next call. The count returned includes operations that were released or
  // already waited for, although running those does nothing.
  std::vector<std::shared_ptr<detail::OperationState>> held = std::move(state_->held);
  state_->held.clear();
  for (const auto& operation : held) detail::OperationState::Run(operation);
  return static_cast<int>(held.size());
}

int Catalog::heldCount() const {
  return static_cast<int>(state_->held.size());
}

std::shared_ptr<detail::OperationState> Catalog::StartLoad(const std::string& key,
                                                           LocationPtr location,
                                                           std::type_index type, bool sync) {
  // Decided when the load starts and carried into the work, so clearing the injected failures
  // later does not rescue a load already waiting. A key that always fails does not use up its
  // count.
  bool injectedFailure = state_->failAlways.contains(key);
  if (auto next = state_->failNext.find(key); !injectedFailure && next != state_->failNext.end()) {
    injectedFailure = next->second > 0;
    // With a count of 2, the first load fails and leaves 1, the second fails and erases the entry,
    // and the third loads normally.
    if (--next->second <= 0) state_->failNext.erase(next);
  }
  std::weak_ptr<State> weak = state_;
  auto operation =
      std::make_shared<detail::OperationState>([weak, key, location = std::move(location), type,
                                                injectedFailure](detail::OperationState& op) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return op.Fail("catalog: gone before the load ran");
        RunLoad(*state, key, location, type, injectedFailure, op);
      });
  // A synchronous load ignores the completion mode, so it is done on return even in Held mode.
  if (sync) {
    detail::OperationState::Run(operation);
  } else {
    Schedule(operation);
  }
  return operation;
}

// In Immediate mode the operation ends before the caller can add a completion; adding one to the
// handle afterwards calls it at once.
void Catalog::Schedule(const std::shared_ptr<detail::OperationState>& operation) {
  switch (state_->mode) {
    case CompletionMode::Immediate:
      detail::OperationState::Run(operation);
      break;
    case CompletionMode::NextFrame:
      // The queued function shares ownership, so the operation still runs if the caller drops its
      // handle. Releasing it is what cancels the work, and the queued call then does nothing.
      engine::Engine::Current().PostToMainThread(
          [operation] { detail::OperationState::Run(operation); });
      break;
    case CompletionMode::Held:
      state_->held.push_back(operation);
      break;
  }
}

}  // namespace catalog

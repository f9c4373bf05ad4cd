/*
 * Loads resource files by path, caches the results and runs registered hooks on GC::Collect. Load
 * tries the cache, checks the path, finds the file and passes it to the loader for its extension,
 * or to the text loader when none is registered. Loaders, cache, hooks and counters are
 * process-wide and are created on first use.
 */
#include "platform/engine/resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object_template.h"
#include "platform/engine/relative_path.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/time.h"

namespace engine {
namespace {

using Loader = Resources::Loader;

// Declared ahead because the default loader table takes its address.
Object* LoadObjectTemplate(const std::filesystem::path& file);

// Templates are object trees; what else an extension becomes is the registering host's choice.
std::map<std::string, Loader> DefaultLoaders() {
  return {{".prefab", &LoadObjectTemplate}};
}

struct ResourceState {
  std::map<std::string, Loader> loaders = DefaultLoaders();
  // Keyed by the path as requested, so loading a file both with and without its extension makes
  // two entries and two objects.
  std::map<std::string, Ref<Object>, std::less<>> cache;
  int unloadUnusedCount = 0;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

struct CollectState {
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextId = 1;
  int count = 0;
};

CollectState& Collection() {
  static CollectState state;
  return state;
}

std::filesystem::path FindResourceFile(std::string_view path) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(Application::streamingAssetsPath()) / Resources::kFolderName;
  const fs::path exact = root / std::string(path);
  std::error_code error;
  if (fs::is_regular_file(exact, error)) return exact;
  // Without its extension: the first file of that stem, in name order.
  std::vector<fs::path> matches;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(exact.parent_path(), error)) {
    if (entry.is_regular_file() && entry.path().stem() == exact.filename()) {
      matches.push_back(entry.path());
    }
  }
  if (matches.empty()) return {};
  // Directory order is unspecified, so the smallest path is chosen: "menu.prefab" wins over
  // "menu.txt".
  return *std::min_element(matches.begin(), matches.end());
}

Object* LoadTextAsset(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return nullptr;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                  std::istreambuf_iterator<char>());
  return Engine::Current().CreateObject<TextAsset>(file.stem().string(), std::move(bytes));
}

Object* LoadObjectTemplate(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return nullptr;
  const std::string text((std::istreambuf_iterator<char>(stream)),
                         std::istreambuf_iterator<char>());
  ObjectTemplate::Result made = ObjectTemplate::BuildFromText(text);
  if (!made.ok()) {
    Debug::LogError(Format("Resources.Load: {0}: {1}", file.filename().string(), made.error));
    return nullptr;
  }
  made.root->SetName(file.stem().string());
  return made.root;
}

}  // namespace

AsyncOperation::AsyncOperation() : startFrame_(Time::frameCount()) {}

// Completion depends on the frame count alone: made in frame 10, it is done from frame 11 on.
bool AsyncOperation::IsDone() const {
  return Time::frameCount() > startFrame_;
}

Object* Resources::Load(std::string_view path) {
  auto cached = State().cache.find(path);
  if (cached != State().cache.end()) {
    if (Object* alive = cached->second.get()) return alive;
    // The entry's object is gone. The entry must go too, because emplace below would not replace
    // it.
    State().cache.erase(cached);
  }
  if (!IsSafeRelativePath(path)) {
    Debug::LogError(Format("Resources.Load: not a resource path: {0}", path));
    return nullptr;
  }
  const std::filesystem::path file = FindResourceFile(path);
  if (file.empty()) return nullptr;
  auto loader = State().loaders.find(file.extension().string());
  Object* loaded = loader != State().loaders.end() ? loader->second(file) : LoadTextAsset(file);
  // A failed load is not cached, so the next call tries again.
  if (loaded != nullptr) State().cache.emplace(std::string(path), Ref<Object>(loaded));
  return loaded;
}

// Replaces any loader for the same extension. Objects already cached stay as they were loaded.
void Resources::RegisterLoader(std::string extension, Loader loader) {
  State().loaders[std::move(extension)] = std::move(loader);
}

void Resources::UnloadAsset(Object* asset) {
  if (!Alive(asset) || dynamic_cast<GameObject*>(asset) || dynamic_cast<Component*>(asset)) {
    return;  // only assets unload; scene objects are destroyed
  }
  // One asset can be cached under several paths. The entries are removed before it is destroyed,
  // while comparing pointers still finds them.
  std::erase_if(State().cache, [asset](const auto& entry) { return entry.second.get() == asset; });
  Engine::Current().DestroyImmediate(asset);
}

// Nothing is unloaded here; the request is counted and the operation is done on a later frame.
std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  ++State().unloadUnusedCount;
  return std::make_shared<AsyncOperation>();
}

int Resources::unloadUnusedAssetsCount() {
  return State().unloadUnusedCount;
}

void Resources::Reset() {
  State().loaders = DefaultLoaders();
  State().cache.clear();
  State().unloadUnusedCount = 0;
}

void GC::Collect() {
  ++Collection().count;
  auto hooks = Collection().hooks;  // a hook may remove itself
  // Running the copy means that a hook removed during this round may still run, and one added
  // waits for the next Collect.
  for (auto& [id, hook] : hooks) hook();
}

int GC::collectCount() {
  return Collection().count;
}

int GC::AddCollectHook(std::function<void()> hook) {
  Collection().hooks.emplace_back(Collection().nextId, std::move(hook));
  return Collection().nextId++;
}

void GC::RemoveCollectHook(int id) {
  std::erase_if(Collection().hooks, [id](const auto& entry) { return entry.first == id; });
}

// nextId keeps counting, so an id handed out before the reset cannot remove a hook added after it.
void GC::Reset() {
  Collection().hooks.clear();
  Collection().count = 0;
}

}  // namespace engine

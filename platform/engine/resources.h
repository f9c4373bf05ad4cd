#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/object.h"

namespace engine {

// An engine operation that completes on a later frame; routines can co_await it.
class AsyncOperation {
 public:
  AsyncOperation();
  bool IsDone() const;

 private:
  int startFrame_;
};

// The built-in resources: files of the app package's "resources" folder, loaded by their path
// below it, with or without the extension ("prefabs/launcher-layer"). What an extension loads
// into is up to the loader registered for it: ".prefab" files are object templates (described
// as object_template.h says, types from the global registry) unless a host registers another;
// every other file loads as a TextAsset. A loaded resource stays cached until unloaded; Reset
// also brings back the default loaders. Main thread only.
class Resources {
 public:
  static constexpr const char* kFolderName = "resources";

  using Loader = std::function<Object*(const std::filesystem::path& file)>;

  static Object* Load(std::string_view path);
  template <class T>
  static T* Load(std::string_view path) {
    return dynamic_cast<T*>(Load(path));
  }
  // extension with its dot: ".prefab"
  static void RegisterLoader(std::string extension, Loader loader);
  static void UnloadAsset(Object* asset);
  // Asks the engine to release assets nothing uses; counted, so callers' requests can be seen.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
  static int unloadUnusedAssetsCount();

  static void Reset();
};

// The host's garbage collection, as scripts' bindings hook into it: Collect runs the hooks.
class GC {
 public:
  static void Collect();
  static int collectCount();
  static int AddCollectHook(std::function<void()> hook);
  static void RemoveCollectHook(int id);
  static void Reset();
};

}  // namespace engine

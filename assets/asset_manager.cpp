/*
 * Turns key-based requests into calls on AssetLoaderManager and adds what callers want around
 * them: instances of prefabs, counted preloads and the catalogue's start and reset. The plain
 * overloads pass through the templates of the class, and the wrapped callbacks do the extra work
 * when a load ends. Loads take references by key, preloads included, and only ReleaseAsset here
 * gives them back. Questions about keys go straight to the catalogue and load nothing.
 */
#include "assets/asset_manager.h"

#include <memory>
#include <typeindex>

#include "assets/asset_system.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/shader.h"
#include "ui/toolkit/shader_config.h"
#include "ui/toolkit/ui_package.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {

void AssetManager::LoadAssetAsync(const std::string& key, ObjectKeyCallback onComplete) {
  LoadAssetAsync<engine::Object>(key, std::move(onComplete));
}

// Naming the std::function type selects the template whose callback takes the asset alone, not the
// one that also passes the key.
void AssetManager::LoadAssetAsync(const std::string& key, ActionObject onComplete) {
  LoadAssetAsync<engine::Object>(key, std::function<void(engine::Object*)>(std::move(onComplete)));
}

engine::Object* AssetManager::LoadAssetSync(const std::string& key) {
  return LoadAssetSync<engine::Object>(key);
}

engine::Sprite* AssetManager::LoadSpriteSync(const std::string& key) {
  return LoadAssetSync<engine::Sprite>(key);
}

void AssetManager::LoadSpriteAsync(const std::string& key, SpriteCallback onComplete) {
  LoadAssetAsync<engine::Sprite>(key, std::move(onComplete));
}

// The reference belongs to the key, not to the instance: destroying the instance releases nothing,
// so the caller still owes a ReleaseAsset for the key.
void AssetManager::InstantiateAsync(const std::string& key, ActionGameObject onComplete) {
  LoadAssetAsync<engine::GameObject>(
      key, std::function<void(engine::GameObject*)>([onComplete = std::move(onComplete)](
                                                        engine::GameObject* prefab) {
        // A failed load passes null on to the callback. The instance is made before the callback
        // is looked at, so an empty callback does not prevent it.
        engine::GameObject* instance = prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
        if (onComplete) onComplete(instance);
      }));
}

engine::GameObject* AssetManager::InstantiateSync(const std::string& key) {
  engine::GameObject* prefab = LoadAssetSync<engine::GameObject>(key);
  return prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
}

// The asset is ignored, so onComplete means that the load ended, not that it succeeded.
void AssetManager::PreloadAsset(const std::string& key, Action onComplete) {
  LoadAssetAsync(key, ActionObject([onComplete = std::move(onComplete)](engine::Object*) {
                   if (onComplete) onComplete();
                 }));
}

void AssetManager::PreloadAssets(const std::vector<std::string>& keys, Action onComplete) {
  // The callbacks share this count and may run after the function has returned, so it lives on the
  // heap.
  auto loaded = std::make_shared<std::size_t>(0);
  // Fixed before the first request, because a load may complete at once. For the keys a, a, b it
  // is 3, and onComplete runs at the third answer even if the first came immediately.
  const std::size_t wanted = keys.size();
  for (const std::string& key : keys) {
    LoadAssetAsync(key, ActionObject([loaded, wanted, onComplete](engine::Object*) {
                     if (++*loaded == wanted && onComplete) onComplete();
                   }));
  }
}

void AssetManager::PreloadAssets(const std::string& label, Action onComplete) {
  // A copy: a completion that runs at once may change the catalogue's list.
  const auto locators = catalog::Catalog::Instance().ResourceLocators();
  for (const auto& locator : locators) {
    if (!locator->isLocationMap()) continue;
    std::vector<catalog::LocationPtr> locations;
    if (!locator->Locate(label, typeid(engine::Object), locations)) continue;
    // Made anew for each locator, so the counts do not mix: locators with 2 and 3 locations call
    // onComplete twice, after their second and third answers. If no locator knows the label, it is
    // never called.
    auto loaded = std::make_shared<std::size_t>(0);
    const std::size_t wanted = locations.size();
    for (const auto& location : locations) {
      // The loaders are registered under the primary keys, so a later release must name those and
      // not the label.
      LoadAssetAsync(location->PrimaryKey(),
                     ActionObject([loaded, wanted, onComplete](engine::Object*) {
                       if (++*loaded == wanted && onComplete) onComplete();
                     }));
    }
  }
}

// onComplete runs before this returns.
void AssetManager::PreloadShaderVariants(Action onComplete) {
  // The headless engine has no variant collection type to warm up: a found resource changes
  // nothing, a missing one skips the warm-up as well.
  engine::Resources::Load(kShaderVariants);
  if (onComplete) onComplete();
}

void AssetManager::PreloadUIPackages(const std::vector<std::string>& packageNames, bool async,
                                     ActionInt onProgress) {
  auto loaded = std::make_shared<int>(0);
  Loomkit::UIPackage::AddressableLoadAsync reported = [loaded, onProgress = std::move(onProgress)](
                                                          const std::string&, Loomkit::UIPackage*) {
    // The package pointer is not looked at, so a report counts whatever it carries. Reports for
    // three packages give progress 1, 2, 3 in the order they arrive.
    ++*loaded;
    if (onProgress) onProgress(*loaded);
  };
  for (const std::string& name : packageNames) {
    // Without a UI root the package is still loaded, only without a reference from the root.
    if (UIRoot* root = UIRoot::instance.get()) root->AddPackageRef(name);
    Loomkit::UIPackage::AddPackageEx(name, async, reported);
  }
}

// The count must match the requests made: three loads of a key need a count of 3, at once or in
// parts. The asset then stays in the pool until it is cleared.
void AssetManager::ReleaseAsset(const std::string& key, std::uint32_t count) {
  AssetLoaderManager::Instance().ReleaseAsset(key, count);
}

void AssetManager::ClearUnUsedAssets(bool log) {
  AssetLoaderManager::Instance().ClearUnUsedAssets(log);
}

engine::Object* AssetManager::ClearSingleAsset(const std::string& key) {
  return AssetLoaderManager::Instance().ClearSingleAsset(key);
}

void AssetManager::CheckResource() {
  AssetLoaderManager::Instance().CheckResource();
}

bool AssetManager::IsKeyExists(const std::string& key) const {
  return catalog::Catalog::Instance().hasKey(key);
}

std::vector<std::string> AssetManager::getDependentABByKey(const std::string& key) const {
  return catalog::Catalog::Instance().getDependentABByKey(key);
}

// Takes an instance and releases no key; the prefab's reference is separate.
void AssetManager::FreeGameObject(engine::Object* obj) {
  if (engine::Alive(obj)) engine::Destroy(obj);
}

int AssetManager::GetUsedPssMemory() {
  // The probe asks the Android activity manager through the Java bridge, which the headless
  // player does not have: its first call fails.
  engine::Debug::LogError("[memory]no Java bridge on this platform");
  return -1;
}

void AssetManager::Initialize(std::function<void()> onCompleteCb) {
  // A lookup installed earlier is kept. It is set before the start-up because the completion may
  // run UI code that needs shaders.
  if (!Loomkit::ShaderConfig::Get) {
    Loomkit::ShaderConfig::Get = [](const std::string& name) { return engine::Shader::Find(name); };
  }
  AssetSystem::Instance()->Initialize([onCompleteCb = std::move(onCompleteCb)] {
    if (onCompleteCb) onCompleteCb();
  });
}

// Touches the catalogue only: loaders and pooled assets stay as they are.
void AssetManager::Reset() {
  catalog::Catalog::Instance().ClearResourceLocators();
  catalog::Catalog::Instance().updateStartedInitialization(false);
}

}  // namespace Mox::Dravel

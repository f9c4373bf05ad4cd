/*
 * Describes AssetManager to the reflection registry so that scripts can find and call it by name.
 * Two builder chains run in order: the first describes the singleton template that hands out the
 * instance, the second describes AssetManager and names that singleton as its base. A script
 * fetches the object through the static Instance getter and then calls the methods bound here on
 * it. The quoted names are the script-side contract, so renaming a C++ method leaves scripts
 * working as long as its string stays the same.
 */
#include "assets/asset_types_binding.h"

#include <string>

#include "assets/asset_manager.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {

void RegisterAssetScriptTypes(reflect::Registry& registry) {
  using ObjectKeyCallback = AssetManager::ObjectKeyCallback;
  using Action = AssetManager::Action;
  // The instance getter belongs to the closed singleton, which scripts reach as a type too.
  reflect::Class<Singleton<AssetManager>>("Mox.Dravel.Singleton<AssetManager>", registry)
      .StaticProperty("Instance", [] { return &AssetManager::Instance(); });
  // The type name is put together from kTypeName at registration, so changing that constant
  // changes the name scripts have to use. PreloadAssets is bound twice under one name, once for a
  // list and once for a single string, with Select naming the signature each time.
  reflect::Class<AssetManager>("Mox.Dravel." + std::string(AssetManager::kTypeName), registry)
      .Base<Singleton<AssetManager>>()
      // Lambdas: the template forms of these names defeat picking the overload by signature.
      .Method("LoadAssetAsync",
              [](AssetManager& assets, const std::string& key, ObjectKeyCallback onComplete) {
                // onComplete is the lambda's own by-value parameter, so it can be moved on instead
                // of copied.
                assets.LoadAssetAsync(key, std::move(onComplete));
              })
      .Method("LoadAssetSync", [](AssetManager& assets,
                                  const std::string& key) { return assets.LoadAssetSync(key); })
      .Method("LoadSpriteSync", &AssetManager::LoadSpriteSync)
      .Method("LoadSpriteAsync", &AssetManager::LoadSpriteAsync)
      .Method("InstantiateAsync", &AssetManager::InstantiateAsync)
      .Method("InstantiateSync", &AssetManager::InstantiateSync)
      .Method("PreloadAsset", &AssetManager::PreloadAsset)
      .Method("PreloadAssets", reflect::Select<void(const std::vector<std::string>&, Action)>(
                                   &AssetManager::PreloadAssets))
      .Method("PreloadAssets",
              reflect::Select<void(const std::string&, Action)>(&AssetManager::PreloadAssets))
      .Method("PreloadShaderVariants", &AssetManager::PreloadShaderVariants)
      .Method("PreloadUIPackages", &AssetManager::PreloadUIPackages)
      .Method("ReleaseAsset", &AssetManager::ReleaseAsset)
      .Method("ClearUnUsedAssets", &AssetManager::ClearUnUsedAssets)
      .Method("ClearSingleAsset", &AssetManager::ClearSingleAsset)
      .Method("CheckResource", &AssetManager::CheckResource)
      .Method("IsKeyExists", &AssetManager::IsKeyExists)
      .Method("getDependentABByKey", &AssetManager::getDependentABByKey)
      .Method("FreeGameObject", &AssetManager::FreeGameObject)
      .StaticMethod("GetUsedPssMemory", &AssetManager::GetUsedPssMemory)
      .Method("Initialize", reflect::Select<void(std::function<void()>)>(&AssetManager::Initialize))
      .Method("Reset", &AssetManager::Reset)
      .Method("PredownloadBundles", &AssetManager::PredownloadBundles)
      .Method("StartPreload", &AssetManager::StartPreload)
      .Method("PreloadBundle",
              [](AssetManager& assets, const std::string& primaryKey, const std::string& bundleUrl,
                 AssetManager::BundleCallback callback) {
                // Nothing is returned here, so a script call yields no value, whatever
                // PreloadBundle itself returns.
                assets.PreloadBundle(primaryKey, bundleUrl, callback);
              })
      .Method("StopDownload", &AssetManager::StopDownload)
      .Method("OnHide", &AssetManager::OnHide)
      .Method("OnActive", &AssetManager::OnActive)
      .Property("isDownloading", &AssetManager::isDownloading);
}

}  // namespace Mox::Dravel

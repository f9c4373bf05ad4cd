#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/text_asset.h"
#include "ui/toolkit/n_audio_clip.h"
#include "ui/toolkit/n_texture.h"
#include "ui/toolkit/package_descriptor.h"

namespace Loomkit {

class GObject;
class UIPackage;

enum class PackageItemType { Component = 0, Image = 1, Atlas = 2, Sound = 3 };

// One item of a package's description, with the assets loaded for it so far. Owned by its
// package: a loader that delivers later holds it through weak_from_this.
class PackageItem : public std::enable_shared_from_this<PackageItem> {
 public:
  UIPackage* owner = nullptr;
  PackageItemType type = PackageItemType::Component;
  std::string id;
  std::string name;
  // The package's asset path, "_", then the file name of the description ("Login_atlas0.png").
  std::string file;
  int width = 0, height = 0;
  // Component items: their description, kept by the package.
  const ItemDescription* description = nullptr;
  // Image items: the atlas page they are cut from.
  PackageItem* atlas = nullptr;
  // Atlas items: the page's texture, without an engine texture until its loader delivers;
  // image items: their region of it.
  std::shared_ptr<NTexture> texture;
  std::shared_ptr<NAudioClip> audioClip;
  // An atlas page or a sound asked of the resource loader and not yet delivered; delivered.
  bool loading = false;
  bool loaded = false;

  // What the loader calls with the engine texture of an atlas page; null when it failed: the
  // placeholder then stays, and the next object made from the page asks again.
  void OnAtlasLoaded(engine::Texture2D* texture);
  void OnSoundLoaded(engine::AudioClip* clip);
};

// A package of UI items read from a description, registered by id, by name and in a list. Made
// only through the registry; the registry owns it. Main thread only.
class UIPackage {
 public:
  using AddressableLoadAsync = std::function<void(const std::string& name, UIPackage* item)>;
  // Asked for an atlas page or a sound: its item file without extension, the extension (with
  // its dot), the asset type wanted and the item. It calls the item back when it delivers.
  using LoadResource = std::function<void(const std::string& name, const std::string& extension,
                                          std::type_index type, PackageItem* item)>;

  explicit UIPackage(std::string name) : name_(std::move(name)), assetPath_(name_) {}
  ~UIPackage();
  UIPackage(const UIPackage&) = delete;
  UIPackage& operator=(const UIPackage&) = delete;

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& assetPath() const { return assetPath_; }

  // The byte-based add: the package described by `bytes`, registered by its id, its name and
  // `assetPath` (id table); null, with nothing registered, when the description is rejected.
  static UIPackage* AddPackage(std::span<const std::uint8_t> bytes, const std::string& assetPath,
                               LoadResource loader, std::string* error = nullptr);
  // The path-based add, from the engine's built-in resources: the description assetPath +
  // "_lmk", then atlas pages and sounds by their item files. A package registered under
  // assetPath is answered at once; null when the description is missing or rejected.
  static UIPackage* AddPackage(const std::string& assetPath);
  static void LoadFromResources(const std::string& name, const std::string& extension,
                                std::type_index type, PackageItem* item);
  // Makes sure a package is registered under assetPath, loading its description (and first its
  // common package's) through the asset facade, then reports it to dele: null when the
  // description was missing, an unregistered package when it was rejected. Calls for a name
  // already loading join that load and are answered in call order.
  static void AddPackageEx(const std::string& assetPath, bool async,
                           const AddressableLoadAsync& dele);
  // "LOOM/<name>/<name>_lmk.bytes".
  static std::string DescriptorKey(const std::string& name);
  // The name up to its first "-" (unless that starts the name), then "-com".
  static std::string CommonPackageName(const std::string& name);
  // The resource loaders of packages added by AddPackageEx: atlas pages and sounds through the
  // asset facade, atlas keys following the current language.
  static void LoadAtlasAsync(const std::string& name, const std::string& extension,
                             std::type_index type, PackageItem* item);
  static void LoadAtlasSync(const std::string& name, const std::string& extension,
                            std::type_index type, PackageItem* item);
  using ActionBool = std::function<void(bool success)>;
  // Loads the string table `name` through the asset facade and makes it the translation
  // source: action(true); action(false) when it is missing or malformed, the source unchanged.
  // Throws std::invalid_argument, before loading, without an action.
  static void SetStringSource(const std::string& name, bool async, const ActionBool& action);
  static void SwitchLanguage(const std::string& packName);
  static void SetDefaultPack(const std::string& defaultPack);
  // Loads the default package's atlases again, so they follow the current language.
  static void ApplyLanguageChange();
  // The text between "//" and the next "/" of a UI url, or nullopt.
  static std::optional<std::string> GetPackageName(const std::string& url);

  static inline bool unloadBundleByLOOM = true;
  static inline bool autoLoadCommonPackage = true;
  static inline std::string s_langPackName;
  static inline std::string s_defaultPackName;
  static UIPackage* GetById(const std::string& id);
  static UIPackage* GetByName(const std::string& name);
  static std::vector<UIPackage*> GetPackages();
  static void RemovePackage(const std::string& idOrName);
  static void RemoveAllPackages();

  // A new object of a registered package's item; null when either is unknown or the item is
  // not an object (an atlas, a sound).
  static std::shared_ptr<GObject> CreateObject(const std::string& pkgName,
                                               const std::string& resName);
  static std::shared_ptr<GObject> CreateObjectFromURL(const std::string& url);
  // The item a "ui://package/item" url names, or null.
  static PackageItem* GetItemByURL(const std::string& url);

  PackageItem* GetItem(const std::string& itemId) const;
  PackageItem* GetItemByName(const std::string& itemName) const;
  const std::vector<std::shared_ptr<PackageItem>>& items() const { return items_; }
  std::shared_ptr<GObject> CreateObject(const std::string& resName);
  // Makes an item's assets ready: an image asks for its atlas page on first use and stands in
  // with the placeholder until the page arrives.
  void GetItemAsset(PackageItem* item);

  // Lets go of every loaded atlas page and sound; the package stays registered and loads them
  // again through its resource loader when next used.
  void UnloadAssets();
  // UnloadAssets, then the items themselves are dropped.
  void Dispose();
  // Every atlas page holding an engine texture is let go and loaded again.
  void ResetAsset();

  // Object making, deeper levels counted, for a component that contains a component.
  std::shared_ptr<GObject> CreateObject(PackageItem* item, std::size_t depth);

 private:
  static std::vector<std::unique_ptr<UIPackage>>& List();
  static std::map<std::string, UIPackage*>& ById();
  static std::map<std::string, UIPackage*>& ByName();
  static void Unregister(UIPackage* package);
  // Packages whose description was rejected: handed to their callers, never registered.
  static std::vector<std::unique_ptr<UIPackage>>& Rejected();
  // Builds and registers the package a loaded description holds; see AddPackageEx.
  static UIPackage* Build(engine::TextAsset* asset, const std::string& assetPath, bool async);
  static void FinishAsync(const std::string& assetPath, engine::TextAsset* asset);
  // The atlas key of an item, following the current language; `caller` names the loader in
  // the redirection log.
  static std::string AtlasKey(const PackageItem* item, const char* caller);
  void UnloadItem(PackageItem& item);

  void LoadItems();

  std::string id_;
  std::string name_;
  std::string assetPath_;
  PackageDescription description_;
  std::vector<std::shared_ptr<PackageItem>> items_;
  std::map<std::string, PackageItem*> itemsById_;
  std::map<std::string, PackageItem*> itemsByName_;
  LoadResource loader_;
};

}  // namespace Loomkit

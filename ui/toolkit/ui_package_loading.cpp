/*
 * Registers UI packages from descriptors fetched through the asset manager, and fetches the
 * atlases and sounds their items ask for. AddPackageEx answers from the registry, joins a load
 * under way or starts one, with the common package ahead of the main one. An asynchronous load
 * ends in FinishAsync, which builds the package and answers the callers queued in Waiting. Build
 * gives the package its loader, LoadAtlasAsync or LoadAtlasSync, and AtlasKey may point that
 * loader at the current language. Descriptor references go back once the package is built, while a
 * shown texture keeps its own.
 */
#include <map>
#include <vector>

#include "assets/asset_manager.h"
#include "platform/engine/log.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {
namespace {

Mox::Dravel::AssetManager& Facade() {
  return Mox::Dravel::AssetManager::Instance();
}

// The callers waiting for each name loading asynchronously, in call order.
std::map<std::string, std::vector<UIPackage::AddressableLoadAsync>>& Waiting() {
  // An entry marks a load as under way: AddPackageEx makes it and FinishAsync removes it.
  static std::map<std::string, std::vector<UIPackage::AddressableLoadAsync>> waiting;
  return waiting;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern still
// ends. The pattern must not be empty, since it would match without end; AtlasKey rules that out
// first.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The item must be owned by a shared_ptr; otherwise the weak pointer is empty and an arrival
// treats the item as gone.
std::weak_ptr<PackageItem> WeakOf(PackageItem* item) {
  return item->weak_from_this();
}

// A sound for an item; the item (or its package) may be gone by the time it arrives.
void LoadSound(const std::string& key, PackageItem* item) {
  Facade().LoadAssetAsync<engine::AudioClip>(
      key,
      std::function<void(engine::AudioClip*)>([key, weak = WeakOf(item)](engine::AudioClip* clip) {
        // The lock keeps the item alive until the callback ends.
        std::shared_ptr<PackageItem> alive = weak.lock();
        if (alive) alive->loading = false;
        if (!alive || clip == nullptr) {
          // A failed load counts a reference too, so it is given back even for a null clip.
          Facade().ReleaseAsset(key, 1);
          return;
        }
        alive->loaded = true;
        if (alive->audioClip) {
          // Reloading keeps the same wrapper object, so whoever holds it gets the new clip.
          alive->audioClip->Reload(clip);
        } else {
          alive->audioClip = std::make_shared<NAudioClip>(clip);
        }
        alive->audioClip->clipPath = key;
        alive->audioClip->destroyMethod = DestroyMethod::None;
      }));
}

}  // namespace

// Owns the packages whose descriptor was refused. Growing the vector moves the unique_ptrs and not
// the packages, so pointers handed out earlier stay valid.
std::vector<std::unique_ptr<UIPackage>>& UIPackage::Rejected() {
  static std::vector<std::unique_ptr<UIPackage>> rejected;
  return rejected;
}

std::string UIPackage::DescriptorKey(const std::string& name) {
  return "LOOM/" + name + "/" + name + "_lmk.bytes";
}

// Cuts at the first dash: "a-b-c" gives "a-com". Without a dash, or with a leading one, the whole
// name stays: "-x" gives "-x-com". "Login-com" maps to itself.
std::string UIPackage::CommonPackageName(const std::string& name) {
  const std::size_t dash = name.find('-');
  const std::string prefix = dash == std::string::npos || dash == 0 ? name : name.substr(0, dash);
  return prefix + "-com";
}

// A null asset gives null, but a refused descriptor gives a package that GetByName does not find,
// so a non-null result does not prove registration. The mode chosen here also decides how the
// package loads its atlases later.
UIPackage* UIPackage::Build(engine::TextAsset* asset, const std::string& assetPath, bool async) {
  if (asset == nullptr) return nullptr;
  LoadResource loader =
      async ? LoadResource(&UIPackage::LoadAtlasAsync) : LoadResource(&UIPackage::LoadAtlasSync);
  if (UIPackage* added = AddPackage(asset->bytes(), assetPath, std::move(loader))) return added;
  Rejected().push_back(std::make_unique<UIPackage>(assetPath));
  return Rejected().back().get();
}

void UIPackage::AddPackageEx(const std::string& assetPath, bool async,
                             const AddressableLoadAsync& dele) {
  // The delegate runs before this call returns, even when async is set.
  if (UIPackage* registered = GetByName(assetPath)) {
    if (dele) dele(assetPath, registered);
    return;
  }
  if (async) {
    auto joined = Waiting().find(assetPath);
    if (joined != Waiting().end()) {
      joined->second.push_back(dele);
      return;
    }
    // Queued before the load starts, so FinishAsync finds the caller whenever the asset arrives.
    Waiting()[assetPath].push_back(dele);
  }
  // A package that is its own common package loads once, as the main one.
  const std::string commonName = CommonPackageName(assetPath);
  const std::string commonKey = DescriptorKey(commonName);
  const bool withCommon = autoLoadCommonPackage && commonName != assetPath &&
                          Facade().IsKeyExists(commonKey) && GetByName(commonName) == nullptr;
  const std::string mainKey = DescriptorKey(assetPath);
  if (!async) {
    // Finishing a load under way serves its waiters first: they may register the name.
    if (withCommon) {
      engine::TextAsset* common = Facade().LoadAssetSync<engine::TextAsset>(commonKey);
      // Checked again because the load above may have run callbacks that registered the name.
      if (GetByName(commonName) == nullptr) Build(common, commonName, false);
      Facade().ReleaseAsset(commonKey, 1);
    }
    engine::TextAsset* main = Facade().LoadAssetSync<engine::TextAsset>(mainKey);
    UIPackage* package = GetByName(assetPath);
    if (package == nullptr) package = Build(main, assetPath, false);
    if (dele) dele(assetPath, package);
    // Released after the build, which reads the asset's bytes.
    Facade().ReleaseAsset(mainKey, 1);
    return;
  }
  // Captures by value, since it may run after AddPackageEx has returned.
  auto loadMain = [assetPath, mainKey] {
    Facade().LoadAssetAsync<engine::TextAsset>(
        mainKey, std::function<void(engine::TextAsset*)>(
                     [assetPath](engine::TextAsset* main) { FinishAsync(assetPath, main); }));
  };
  if (!withCommon) {
    loadMain();
    return;
  }
  Facade().LoadAssetAsync<engine::TextAsset>(
      commonKey, std::function<void(engine::TextAsset*)>(
                     [commonName, commonKey, loadMain](engine::TextAsset* common) {
                       // Registered meanwhile by another call: built once only.
                       if (GetByName(commonName) == nullptr) Build(common, commonName, true);
                       Facade().ReleaseAsset(commonKey, 1);
                       // Starting the main load here registers the common package first; a missing
                       // or refused one does not stop the main one.
                       loadMain();
                     }));
}

void UIPackage::FinishAsync(const std::string& assetPath, engine::TextAsset* asset) {
  // A synchronous call may have registered the name while this load was under way.
  UIPackage* package = GetByName(assetPath);
  if (package == nullptr) package = Build(asset, assetPath, true);
  std::vector<AddressableLoadAsync> callers;
  auto waiting = Waiting().find(assetPath);
  if (waiting != Waiting().end()) {
    // The list is taken out and its entry erased before the callers run, because a caller may call
    // AddPackageEx again and change the map. After a failure, such a call starts a new load.
    callers = std::move(waiting->second);
    Waiting().erase(waiting);
  }
  for (const AddressableLoadAsync& caller : callers) {
    if (caller) caller(assetPath, package);
  }
  Facade().ReleaseAsset(DescriptorKey(assetPath), 1);
}

// With default "cn" and language "en", file "cn_main_atlas0.png" of "cn_main" becomes
// "LOOM/en_main/en_main_atlas0.png", provided the facade knows that key; otherwise the plain key
// stays. The caller's name serves the log line alone.
std::string UIPackage::AtlasKey(const PackageItem* item, const char* caller) {
  const std::string& packageName = item->owner->name();
  const std::string key = "LOOM/" + packageName + "/" + item->file;
  // An empty default fragment redirects nothing.
  if (s_langPackName.empty() || s_defaultPackName.empty() || s_langPackName == s_defaultPackName ||
      !packageName.starts_with(s_defaultPackName)) {
    return key;
  }
  const std::string redirected = "LOOM/" +
                                 ReplaceAll(packageName, s_defaultPackName, s_langPackName) + "/" +
                                 ReplaceAll(item->file, s_defaultPackName, s_langPackName);
  if (!Facade().IsKeyExists(redirected)) return key;
  engine::Debug::Log(std::string("<color=yellow>[") + caller + "] " + redirected + "</color>");
  return redirected;
}

void UIPackage::LoadAtlasAsync(const std::string& /*name*/, const std::string& extension,
                               std::type_index /*type*/, PackageItem* item) {
  if (extension == ".mp3") {
    // Sounds use the bare file name as key, with no language redirection.
    LoadSound(item->file, item);
    return;
  }
  const std::string key = AtlasKey(item, "LoadAtlasAsync");
  Facade().LoadAssetAsync<engine::Texture2D>(
      key, std::function<void(engine::Texture2D*)>(
               [key, weak = WeakOf(item)](engine::Texture2D* texture) {
                 std::shared_ptr<PackageItem> alive = weak.lock();
                 if (alive) alive->loading = false;
                 // Gone, missing, or already showing this key: the reference just taken goes back.
                 if (!alive || texture == nullptr || !alive->texture ||
                     (alive->texture->holdsKey() && alive->texture->texPath == key)) {
                   Facade().ReleaseAsset(key, 1);
                   return;
                 }
                 alive->loaded = true;
                 texture->SetName(alive->file);
                 alive->texture->Reload(texture, nullptr);
                 // The texture takes over the reference under this key, so this path does not
                 // release it.
                 alive->texture->HoldKey(key);
                 alive->texture->destroyMethod = DestroyMethod::None;
               }));
}

void UIPackage::LoadAtlasSync(const std::string& /*name*/, const std::string& extension,
                              std::type_index /*type*/, PackageItem* item) {
  if (extension == ".mp3") {
    // Sounds load asynchronously even here, so the clip may still be missing on return.
    LoadSound(item->file, item);
    return;
  }
  const std::string key = AtlasKey(item, "LoadAtlasSync");
  engine::Texture2D* texture = Facade().LoadAssetSync<engine::Texture2D>(key);
  item->loading = false;
  item->loaded = true;
  if (texture) texture->SetName(item->file);
  // A null texture is passed on as well, leaving the item marked loaded with no native texture.
  item->texture->Reload(texture, nullptr);
  if (texture) {
    item->texture->HoldKey(key);
  } else {
    Facade().ReleaseAsset(key, 1);
  }
}

void UIPackage::SwitchLanguage(const std::string& packName) {
  engine::Debug::Log("<color=yellow>[SwitchLanguage] LOOM/" + packName + "/</color>");
  s_langPackName = packName;
}

void UIPackage::SetDefaultPack(const std::string& defaultPack) {
  engine::Debug::Log("<color=yellow>[SetDefaultPack] LOOM/" + defaultPack + "/</color>");
  s_defaultPackName = defaultPack;
}

// Matches the default fragment as a full package name: with "cn", package "cn" reloads and
// "cn_main" keeps what it shows.
void UIPackage::ApplyLanguageChange() {
  if (s_defaultPackName.empty()) return;
  if (UIPackage* package = GetByName(s_defaultPackName)) package->ResetAsset();
}

void UIPackage::ResetAsset() {
  for (const auto& item : items_) {
    // Atlases not loaded yet need no reset, as AtlasKey reads the language at their first load.
    if (item->type != PackageItemType::Atlas || !item->texture || !item->texture->nativeTexture()) {
      continue;
    }
    // Unloading gives the old key back; GetItemAsset then runs the loader, which picks the key
    // anew.
    UnloadItem(*item);
    GetItemAsset(item.get());
  }
}

std::optional<std::string> UIPackage::GetPackageName(const std::string& url) {
  const std::size_t start = url.find("//");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = url.find('/', start + 2);
  if (end == std::string::npos) return std::nullopt;
  return url.substr(start + 2, end - start - 2);
}

}  // namespace Loomkit

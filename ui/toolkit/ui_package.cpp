/*
 * Keeps the registry of UI packages and loads their atlas pages and sounds on demand. AddPackage
 * reads a description, builds the items and enters the package in three static tables: a list that
 * owns it and two maps of plain pointers for lookup. Image items are regions of their page's
 * NTexture, so a page is asked for once for all its images. GetItemAsset sends the request to the
 * package's loader, which answers through OnAtlasLoaded or OnSoundLoaded. Removal takes a package
 * out of the tables before its assets are let go.
 */
#include "ui/toolkit/ui_package.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "ui/toolkit/g_object.h"

namespace Loomkit {
namespace {

std::string WithoutExtension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Keeps the dot, so "Login_atlas0.png" gives ".png" here and "Login_atlas0" from WithoutExtension,
// and the two halves join up again.
std::string ExtensionOf(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

}  // namespace

void PackageItem::OnAtlasLoaded(engine::Texture2D* texture) {
  // Cleared on failure as well; otherwise GetItemAsset would take the request as still running and
  // not repeat it.
  loading = false;
  // The parameter hides the member of the same name: the bare name is the delivered engine
  // texture, this->texture the page's NTexture.
  if (texture == nullptr || !this->texture) return;
  loaded = true;
  texture->SetName(file);
  // Refilled in place, because the image items were cut from this very NTexture; a new one would
  // leave them on the old page.
  this->texture->Reload(texture, nullptr);
}

void PackageItem::OnSoundLoaded(engine::AudioClip* clip) {
  loading = false;
  if (clip == nullptr) return;
  loaded = true;
  // An existing clip object is refilled, so whoever shares it gets the new sound.
  if (audioClip) {
    audioClip->Reload(clip);
  } else {
    audioClip = std::make_shared<NAudioClip>(clip);
  }
}

std::vector<std::unique_ptr<UIPackage>>& UIPackage::List() {
  // A function-local static is built on first use, so packages can be added whatever the order of
  // static initialization.
  static std::vector<std::unique_ptr<UIPackage>> packages;
  return packages;
}

std::map<std::string, UIPackage*>& UIPackage::ById() {
  static std::map<std::string, UIPackage*> packages;
  return packages;
}

std::map<std::string, UIPackage*>& UIPackage::ByName() {
  static std::map<std::string, UIPackage*> packages;
  return packages;
}

UIPackage::~UIPackage() {
  Dispose();
}

UIPackage* UIPackage::AddPackage(std::span<const std::uint8_t> bytes, const std::string& assetPath,
                                 LoadResource loader, std::string* error) {
  std::string reason;
  // The whole description is read before any table is touched, so a rejected one leaves the
  // registry as it was.
  std::optional<PackageDescription> description = PackageDescription::Read(bytes, &reason);
  if (!description) {
    engine::Debug::LogError("UI package " + assetPath + " rejected: " + reason);
    if (error) *error = reason;
    return nullptr;
  }
  // The name and id are copied out before the description is moved into the package. LoadItems has
  // to follow that move, since the items keep pointers into description_.
  auto package = std::make_unique<UIPackage>(description->name);
  package->id_ = description->id;
  package->assetPath_ = assetPath;
  package->description_ = std::move(*description);
  package->loader_ = std::move(loader);
  package->LoadItems();
  // Moving the unique_ptr into the list does not move the package, so this pointer stays valid for
  // the tables and the caller.
  UIPackage* added = package.get();
  // A package added again under a taken name replaces the old one in the tables.
  ById()[added->id_] = added;
  ByName()[added->name_] = added;
  // The path shares the id table, so GetById finds the package by either key.
  ById()[assetPath] = added;
  List().push_back(std::move(package));
  return added;
}

void UIPackage::LoadItems() {
  // Works in three passes: all items are registered, then pages get their textures, then images
  // are cut. An image may be listed before its page, so cutting in the first pass could find no
  // page.
  for (const ItemDescription& described : description_.items) {
    auto item = std::make_shared<PackageItem>();
    item->owner = this;
    // The cast relies on ItemKind and PackageItemType numbering their kinds alike.
    item->type = static_cast<PackageItemType>(described.kind);
    item->id = described.id;
    item->name = described.name;
    if (!described.file.empty()) item->file = assetPath_ + "_" + described.file;
    item->width = described.width;
    item->height = described.height;
    // Points into description_, whose item list must therefore not change while the items live.
    if (described.kind == ItemKind::Component) item->description = &described;
    itemsById_[item->id] = item.get();
    // For a repeated name emplace keeps the first item, whereas the id table above would keep the
    // last.
    itemsByName_.emplace(item->name, item.get());
    items_.push_back(std::move(item));
  }
  // Images are cut from their pages now; the pages' textures come when first shown.
  for (const auto& item : items_) {
    if (item->type == PackageItemType::Atlas) item->texture = std::make_shared<NTexture>(nullptr);
  }
  // items_ was filled in the order of description_.items, so one index serves both.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    PackageItem& item = *items_[i];
    if (item.type != PackageItemType::Image) continue;
    const ItemDescription& described = description_.items[i];
    // at() throws for an unknown id, so this counts on each image naming a page of the same
    // description.
    item.atlas = itemsById_.at(described.atlasId);
    item.texture = std::make_shared<NTexture>(
        item.atlas->texture,
        engine::Rect{static_cast<float>(described.atlasX), static_cast<float>(described.atlasY),
                     static_cast<float>(item.width), static_cast<float>(item.height)});
  }
}

UIPackage* UIPackage::GetById(const std::string& id) {
  auto found = ById().find(id);
  return found == ById().end() ? nullptr : found->second;
}

UIPackage* UIPackage::GetByName(const std::string& name) {
  auto found = ByName().find(name);
  return found == ByName().end() ? nullptr : found->second;
}

std::vector<UIPackage*> UIPackage::GetPackages() {
  std::vector<UIPackage*> packages;
  for (const auto& package : List()) packages.push_back(package.get());
  return packages;
}

void UIPackage::Unregister(UIPackage* package) {
  // Matches by package and not by key: one package sits here under both its id and its path, and a
  // key since taken over by another package has to stay.
  std::erase_if(ById(), [package](const auto& entry) { return entry.second == package; });
  std::erase_if(ByName(), [package](const auto& entry) { return entry.second == package; });
}

void UIPackage::RemovePackage(const std::string& idOrName) {
  // An id or asset path wins over a name when both would match.
  UIPackage* package = GetById(idOrName);
  if (package == nullptr) package = GetByName(idOrName);
  if (package == nullptr) return;
  Unregister(package);
  auto& list = List();
  // Taken out first: disposing may run code that looks the package up again.
  auto found = std::find_if(list.begin(), list.end(),
                            [package](const auto& entry) { return entry.get() == package; });
  std::unique_ptr<UIPackage> removed = std::move(*found);
  list.erase(found);
  // The destructor calls Dispose again at the end of this function and then finds no items left.
  removed->Dispose();
}

void UIPackage::RemoveAllPackages() {
  std::vector<std::unique_ptr<UIPackage>> removed;
  // Emptying the registry first means that code run while disposing finds no half-disposed
  // package. The packages themselves are destroyed when the local list goes out of scope.
  removed.swap(List());
  ById().clear();
  ByName().clear();
  Rejected().clear();
  for (const auto& package : removed) package->Dispose();
}

PackageItem* UIPackage::GetItem(const std::string& itemId) const {
  auto found = itemsById_.find(itemId);
  return found == itemsById_.end() ? nullptr : found->second;
}

PackageItem* UIPackage::GetItemByName(const std::string& itemName) const {
  auto found = itemsByName_.find(itemName);
  return found == itemsByName_.end() ? nullptr : found->second;
}

PackageItem* UIPackage::GetItemByURL(const std::string& url) {
  const std::string prefix = PackageDescription::kUrlPrefix;
  if (url.rfind(prefix, 0) != 0) return nullptr;
  const std::size_t slash = url.find('/', prefix.size());
  if (slash == std::string::npos) return nullptr;
  const std::string packageKey = url.substr(prefix.size(), slash - prefix.size());
  UIPackage* package = GetByName(packageKey);
  if (package == nullptr) package = GetById(packageKey);
  if (package == nullptr) return nullptr;
  const std::string itemKey = url.substr(slash + 1);
  PackageItem* item = package->GetItemByName(itemKey);
  return item ? item : package->GetItem(itemKey);
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& pkgName,
                                                 const std::string& resName) {
  UIPackage* package = GetByName(pkgName);
  return package ? package->CreateObject(resName) : nullptr;
}

std::shared_ptr<GObject> UIPackage::CreateObjectFromURL(const std::string& url) {
  PackageItem* item = GetItemByURL(url);
  // The item's own package makes the object, as its loader and child ids belong to it; depth
  // counting starts at 0.
  return item ? item->owner->CreateObject(item, 0) : nullptr;
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& resName) {
  PackageItem* item = GetItemByName(resName);
  return item ? CreateObject(item, 0) : nullptr;
}

void UIPackage::GetItemAsset(PackageItem* item) {
  if (item == nullptr) return;
  // An image has no asset of its own to load, so its page is asked for instead. The flags checked
  // below are the page's, which lets many images share one request.
  PackageItem* asked = item->type == PackageItemType::Image ? item->atlas : item;
  const bool loadable =
      asked->type == PackageItemType::Atlas || asked->type == PackageItemType::Sound;
  if (!loadable || asked->loaded || asked->loading) return;
  if (asked->type == PackageItemType::Atlas && !asked->texture->nativeTexture()) {
    asked->texture->Reload(NTexture::Empty()->nativeTexture(), nullptr);
  }
  // Without a loader the page simply stays on the placeholder.
  if (!loader_) return;
  // Set before the loader is called, because the loader may deliver during the call. Set
  // afterwards, it would undo the clearing in OnAtlasLoaded and leave the item marked as loading.
  asked->loading = true;
  const std::type_index type = asked->type == PackageItemType::Atlas
                                   ? std::type_index(typeid(engine::Texture2D))
                                   : std::type_index(typeid(engine::AudioClip));
  loader_(WithoutExtension(asked->file), ExtensionOf(asked->file), type, asked);
}

void UIPackage::UnloadItem(PackageItem& item) {
  if (item.type == PackageItemType::Atlas && item.texture) {
    // Gives the key back once: the texture holds one reference per page it shows.
    item.texture->DestroyTexture();
    // With both flags cleared, the next GetItemAsset asks the loader again. The NTexture object
    // itself stays in the item, because the image regions were cut from it.
    item.loaded = false;
    item.loading = false;
  } else if (item.type == PackageItemType::Sound && item.audioClip) {
    item.audioClip->Unload();
    item.audioClip->ReleaseKey();
    item.audioClip.reset();
    item.loaded = false;
    item.loading = false;
  }
}

void UIPackage::UnloadAssets() {
  for (const auto& item : items_) UnloadItem(*item);
}

void UIPackage::Dispose() {
  // Assets go first, while items_ still lists them. The maps hold plain pointers into the items,
  // so they are emptied before the items are dropped.
  UnloadAssets();
  itemsById_.clear();
  itemsByName_.clear();
  items_.clear();
}

}  // namespace Loomkit

/*
 * Shows a package item, an asset's texture or a texture handed in, one at a time. SetUrl clears
 * the old content and then goes by the url's prefix, either to LoadFromPackage or to LoadExternal.
 * Both may finish in a later callback, so each callback holds the loader weakly and compares the
 * url it was started for with url_ before it touches anything. An external texture holds a
 * reference on its asset key, which must go back when the content changes or the loader is
 * disposed.
 */
#include "ui/toolkit/g_loader.h"

#include "assets/asset_manager.h"
#include "content_update/asset_packet_manager.h"
#include "platform/engine/log.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {

GLoader::GLoader() {
  // The display object must stay a Container: LoadFromPackage casts it to one to add a component
  // beside the image.
  auto container = std::make_shared<Container>("GLoader");
  image_ = std::make_shared<Image>();
  image_->touchable = false;
  container->AddChild(image_);
  SetDisplayObject(std::move(container));
}

void GLoader::SetUrl(const std::string& url) {
  // Setting the same url again does nothing, so a failed load is tried again only after another
  // url was set in between.
  if (url == url_) return;
  ClearContent();
  url_ = url;
  LoadContent();
}

void GLoader::SetTexture(std::shared_ptr<NTexture> texture) {
  // With the url emptied, an answer still on its way for the old one no longer matches and is
  // turned away.
  url_.clear();
  ClearContent();
  ShowTexture(std::move(texture));
}

void GLoader::ShowTexture(std::shared_ptr<NTexture> texture) {
  sourceWidth = texture ? static_cast<float>(texture->width()) : 0;
  sourceHeight = texture ? static_cast<float>(texture->height()) : 0;
  image_->texture = std::move(texture);
  image_->SetSize(sourceWidth, sourceHeight);
}

void GLoader::SetExternalTexture(std::shared_ptr<NTexture> texture) {
  // The comparison keeps a texture that is set again from being disposed just before it is shown.
  if (external_ && external_ != texture) FreeExternal(external_);
  external_ = texture;
  ShowTexture(std::move(texture));
}

void GLoader::SetErrorState() {
  errorState_ = true;
}

void GLoader::LoadContent() {
  if (url_.empty() || isDisposed()) return;
  // Searching backwards from position 0 can match only at the start, so this asks whether the url
  // begins with the prefix.
  if (url_.rfind(PackageDescription::kUrlPrefix, 0) != 0) {
    LoadExternal();
    return;
  }
  LoadFromPackage(url_, true);
}

void GLoader::LoadFromPackage(const std::string& itemURL, bool retry) {
  PackageItem* item = UIPackage::GetItemByURL(itemURL);
  if (item == nullptr) {
    const std::optional<std::string> packageName = UIPackage::GetPackageName(itemURL);
    if (!packageName) {
      engine::Debug::LogFormat(engine::LogType::Warning, "LoadFromPackage: 引用了不存在的资源:{0}",
                               itemURL);
      return;
    }
    // The package is already registered, so loading it again could not bring the item.
    if (UIPackage::GetById(*packageName) != nullptr) {
      engine::Debug::LogFormat(engine::LogType::Warning,
                               "LoadFromPackage: 引用了{0}包中未导出的资源{1}", *packageName,
                               itemURL);
      return;
    }
    if (!retry) return;
    std::weak_ptr<GObject> weak = weak_from_this();
    UIPackage::AddPackageEx(
        *packageName, true, [weak, itemURL](const std::string& name, UIPackage* package) {
          std::shared_ptr<GObject> alive = weak.lock();
          auto* loader = static_cast<GLoader*>(alive.get());
          // A rejected package, a loader gone or showing another url: nothing to show.
          if (package == nullptr || UIPackage::GetById(name) != package || loader == nullptr ||
              loader->isDisposed() || loader->url_ != itemURL) {
            return;
          }
          // Passing false ends the attempts here: an item still not found after its package loaded
          // is not asked for again.
          loader->LoadFromPackage(itemURL, false);
        });
    return;
  }
  if (item->type == PackageItemType::Image) {
    item->owner->GetItemAsset(item);
    ShowTexture(item->texture);
    return;
  }
  if (item->type != PackageItemType::Component) return;
  std::shared_ptr<GObject> made = item->owner->CreateObject(item, 0);
  // An object that is not a component leaves content_ null and is not shown. Otherwise content_
  // keeps the component alive while only its display object joins the container.
  content_ = std::dynamic_pointer_cast<GComponent>(made);
  if (content_) static_cast<Container*>(displayObject())->AddChild(content_->sharedDisplayObject());
}

void GLoader::LoadExternal() {
  LoadExternal(true);
}

// Loads the texture when its content is there; otherwise downloads it and comes back once with
// mayDownload false. Content still missing on that second pass sets the error state.
void GLoader::LoadExternal(bool mayDownload) {
  auto& packets = Mox::Dravel::AssetPacketManager::Instance();
  std::weak_ptr<GObject> weak = weak_from_this();
  if (packets.hasResDownloaded(url_)) {
    Mox::Dravel::AssetManager::Instance().LoadAssetAsync<engine::Texture2D>(
        url_, std::function<void(engine::Texture2D*, const std::string&)>(
                  [weak](engine::Texture2D* texture, const std::string& key) {
                    std::shared_ptr<GObject> alive = weak.lock();
                    auto* loader = static_cast<GLoader*>(alive.get());
                    // Nobody shows it any more: only its reference goes back.
                    if (loader == nullptr || loader->isDisposed() || loader->url_ != key) {
                      Mox::Dravel::AssetManager::Instance().ReleaseAsset(key, 1);
                      return;
                    }
                    loader->OnExternalLoaded(texture, key);
                  }));
    return;
  }
  if (!mayDownload) {
    SetErrorState();
    return;
  }
  packets.downloadRes(url_, [weak, url = url_](bool success) {
    std::shared_ptr<GObject> alive = weak.lock();
    auto* loader = static_cast<GLoader*>(alive.get());
    // A failed download ends here too, without setting the error state.
    if (!success || loader == nullptr || loader->isDisposed() || loader->url_ != url) return;
    loader->LoadExternal(false);
  });
}

void GLoader::OnExternalLoaded(engine::Texture2D* texture, const std::string& key) {
  // The key's reference has to go back even when no texture came. With a texture, the NTexture
  // takes the key over and keeps it until it is disposed.
  if (texture == nullptr) {
    Mox::Dravel::AssetManager::Instance().ReleaseAsset(key, 1);
    SetErrorState();
    return;
  }
  auto wrapped = std::make_shared<NTexture>(texture);
  wrapped->HoldKey(key);
  SetExternalTexture(std::move(wrapped));
}

void GLoader::FreeExternal(const std::shared_ptr<NTexture>& texture) {
  texture->Dispose();
}

void GLoader::ClearContent() {
  errorState_ = false;
  if (external_) {
    FreeExternal(external_);
    external_.reset();
  }
  // A package image is only let go, as its package item refers to the same texture; disposal above
  // is for external ones.
  image_->texture.reset();
  if (content_) {
    content_->Dispose();
    content_.reset();
  }
}

void GLoader::Dispose() {
  if (isDisposed()) return;
  // url_ keeps its value, so late answers are turned away by their isDisposed test and not by the
  // url.
  ClearContent();
  GObject::Dispose();
}

}  // namespace Loomkit

#pragma once

#include <memory>
#include <string>

#include "ui/toolkit/g_component.h"
#include "ui/toolkit/n_texture.h"

namespace Loomkit {

// Shows what an url names: a package image or component ("ui://package/item"), or, for any
// other url, the texture of that asset key, downloaded first by the packet manager when its
// content was left out of the build. Main thread only.
class GLoader : public GObject {
 public:
  GLoader();

  const std::string& url() const { return url_; }
  void SetUrl(const std::string& url);
  std::string icon() const override { return url_; }
  void SetIcon(const std::string& url) override { SetUrl(url); }

  // The texture shown, or null.
  std::shared_ptr<NTexture> texture() const { return image_->texture; }
  // Clears the url, shows the texture and takes its size as the source size (0 for none).
  void SetTexture(std::shared_ptr<NTexture> texture);
  // The component shown for a component url, or null.
  GComponent* component() const { return content_.get(); }

  // An external texture that could not be had: its asset was no texture, or its content was
  // still missing after a download. Cleared by the next url.
  bool errorState() const { return errorState_; }

  void Dispose() override;

 protected:
  // The url is an asset key: its texture loads once the packet manager has its content.
  virtual void LoadExternal();
  // Disposing the texture gives its key's reference back.
  virtual void FreeExternal(const std::shared_ptr<NTexture>& texture);

 private:
  void LoadContent();
  // After a download the content must be there: asking again would download for ever.
  void LoadExternal(bool mayDownload);
  void OnExternalLoaded(engine::Texture2D* texture, const std::string& key);
  void SetExternalTexture(std::shared_ptr<NTexture> texture);
  void SetErrorState();
  // A package item url; one that names no item loads its package and tries once more when
  // that registers it under the url's package name.
  void LoadFromPackage(const std::string& itemURL, bool retry);
  void ClearContent();
  void ShowTexture(std::shared_ptr<NTexture> texture);

  std::string url_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<GComponent> content_;
  std::shared_ptr<NTexture> external_;
  bool errorState_ = false;
};

}  // namespace Loomkit

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/toolkit/g_component.h"
#include "ui/toolkit/n_texture.h"

namespace Loomkit {

// Shows what an url names: a package image or component ("ui://package/item"), or, for any
// other url, what the external hook delivers. Main thread only.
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

  // Asked for an url that is not a package item: it answers with SetExternalTexture (at once or
  // later; a disposed loader ignores the answer).
  static inline std::function<void(GLoader* loader)> externalLoader;
  void SetExternalTexture(std::shared_ptr<NTexture> texture);

  void Dispose() override;

 protected:
  virtual void LoadExternal();
  virtual void FreeExternal(const std::shared_ptr<NTexture>& texture);

 private:
  void LoadContent();
  // A package item url; one that names no item loads its package and tries once more when
  // that registers it under the url's package name.
  void LoadFromPackage(const std::string& itemURL, bool retry);
  void ClearContent();
  void ShowTexture(std::shared_ptr<NTexture> texture);

  std::string url_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<GComponent> content_;
  std::shared_ptr<NTexture> external_;
};

}  // namespace Loomkit

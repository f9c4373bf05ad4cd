#pragma once

#include <memory>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace Loomkit {

// What releasing a texture does to its engine textures.
enum class DestroyMethod {
  // The engine textures belong to whoever made them (the asset facade's, say): left alone.
  Destroy = 0,
  // The engine textures are unloaded from memory.
  Unload = 1,
  None = 2,
  // The engine textures go back as temporary render textures.
  ReleaseTemp = 3,
  Custom = 4,
};

// A texture as the toolkit shows it: an engine texture (a 2D texture or a render texture), or a
// region of a root texture (an atlas page), possibly not loaded yet. Shared by the images that
// show it. Main thread only.
class NTexture {
 public:
  explicit NTexture(engine::Texture* texture);
  NTexture(engine::Texture* texture, engine::Texture2D* alphaTexture, float xScale, float yScale);
  // A region of an engine texture, in its pixels (top left origin).
  NTexture(engine::Texture* texture, engine::Rect region);
  // A region of `root`, in the root's pixels (top left origin).
  NTexture(const std::shared_ptr<NTexture>& root, engine::Rect region);

  // The shared empty texture, made on first use; the setter replaces it.
  static const std::shared_ptr<NTexture>& Empty();
  static void SetEmpty(std::shared_ptr<NTexture> texture);

  // The engine texture shown: the root's for a region; null while not loaded.
  engine::Texture* nativeTexture() const;
  engine::Texture2D* alphaTexture() const;
  NTexture* root() const { return root_ ? root_.get() : const_cast<NTexture*>(this); }
  engine::Rect region() const { return region_; }
  int width() const { return static_cast<int>(region_.width); }
  int height() const { return static_cast<int>(region_.height); }
  engine::Vector2 originalSize() const { return originalSize_; }
  // The part of the engine texture shown, in texture coordinates (origin bottom left): (0, 0, 1,
  // 1) for a whole texture, the region's share of its root's size for a region.
  engine::Rect uvRect{0, 0, 1, 1};

  // A root texture takes a newly loaded engine texture (an atlas page that arrived).
  void Reload(engine::Texture* texture, engine::Texture2D* alphaTexture);

  DestroyMethod destroyMethod = DestroyMethod::Destroy;
  // The asset key the engine texture came from; "" for textures that did not come from the
  // asset facade.
  std::string texPath;
  // The wrapper now holds one facade reference on `key`: a different key held before is given
  // back, and a second reference on the key already held is given back at once.
  void HoldKey(const std::string& key);
  bool holdsKey() const { return keyHeld_; }
  // Lets go of the engine textures as the destroy method says, and of the key's reference while
  // held; the wrapper and its texPath stay.
  void DestroyTexture();
  // DestroyTexture for a root texture; a region lets go of its root only.
  void Dispose();
  bool disposed() const { return disposed_; }

 private:
  engine::Ref<engine::Texture> nativeTexture_;
  engine::Ref<engine::Texture2D> alphaTexture_;
  std::shared_ptr<NTexture> root_;
  engine::Rect region_;
  engine::Vector2 originalSize_;
  bool disposed_ = false;
  bool keyHeld_ = false;

  static std::shared_ptr<NTexture>& EmptySlot();
};

}  // namespace Loomkit

/*
 * Wraps engine textures so that a whole texture and a region of one are read the same way. A
 * region is built without an engine texture of its own: it keeps its root alive and asks it on
 * each read, so a page reloaded into the root shows through its regions. Asset references are
 * taken by the caller and handed over through HoldKey, and DestroyTexture gives the held one back.
 */
#include "ui/toolkit/n_texture.h"

#include "assets/asset_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"

namespace Loomkit {
namespace {

engine::Rect WholeOf(const engine::Texture* texture) {
  if (texture == nullptr) return {};
  return {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

}  // namespace

NTexture::NTexture(engine::Texture* texture) : nativeTexture_(texture), region_(WholeOf(texture)) {
  originalSize_ = {region_.width, region_.height};
}

NTexture::NTexture(engine::Texture* texture, engine::Texture2D* alphaTexture, float xScale,
                   float yScale)
    : nativeTexture_(texture), alphaTexture_(alphaTexture), region_(WholeOf(texture)) {
  // The scales say how much larger the engine texture is than the item it stands for.
  region_.width = xScale != 0 ? region_.width / xScale : region_.width;
  // A texture 1024 high with a yScale of 2 counts as 512 high; a scale of 0 keeps the full height
  // instead of dividing by zero.
  region_.height = yScale != 0 ? region_.height / yScale : region_.height;
  originalSize_ = {region_.width, region_.height};
}

NTexture::NTexture(engine::Texture* texture, engine::Rect region)
    : NTexture(std::make_shared<NTexture>(texture), region) {}

NTexture::NTexture(const std::shared_ptr<NTexture>& root, engine::Rect region)
    : root_(root), region_(region), originalSize_{region.width, region.height} {
  const engine::Texture* texture = root ? root->nativeTexture() : nullptr;
  if (texture != nullptr && texture->width() > 0 && texture->height() > 0) {
    const auto width = static_cast<float>(texture->width());
    const auto height = static_cast<float>(texture->height());
    // Flips y from a top left to a bottom left origin: in a 256 x 128 texture the region (64, 32,
    // 64, 32) gives (0.25, 0.5, 0.25, 0.25).
    uvRect = {region.x / width, 1 - (region.y + region.height) / height, region.width / width,
              region.height / height};
  }
}

std::shared_ptr<NTexture>& NTexture::EmptySlot() {
  static std::shared_ptr<NTexture> empty;
  return empty;
}

const std::shared_ptr<NTexture>& NTexture::Empty() {
  std::shared_ptr<NTexture>& empty = EmptySlot();
  // Made again after the engine that held the last one went away.
  if (!empty || (!empty->nativeTexture() && engine::Engine::TryCurrent())) {
    auto* texture = engine::Engine::Current().CreateObject<engine::Texture2D>("Empty", 2, 2);
    empty = std::make_shared<NTexture>(texture);
  }
  return empty;
}

void NTexture::SetEmpty(std::shared_ptr<NTexture> texture) {
  // Setting null makes the next Empty() call build a new texture.
  if (EmptySlot() != texture) EmptySlot() = std::move(texture);
}

engine::Texture* NTexture::nativeTexture() const {
  return root_ ? root_->nativeTexture() : nativeTexture_.get();
}

engine::Texture2D* NTexture::alphaTexture() const {
  return root_ ? root_->alphaTexture() : alphaTexture_.get();
}

void NTexture::Reload(engine::Texture* texture, engine::Texture2D* alphaTexture) {
  nativeTexture_ = texture;
  alphaTexture_ = alphaTexture;
  // Only a wrapper built without a texture, and so still 0 x 0, takes its size here; one already
  // sized keeps it whatever the new texture measures.
  if (region_.width == 0 && region_.height == 0) {
    region_ = WholeOf(texture);
    originalSize_ = {region_.width, region_.height};
  }
}

void NTexture::HoldKey(const std::string& key) {
  // Must run before texPath is overwritten, since the release needs the old key. For an equal key
  // this drops the surplus reference and leaves one.
  if (keyHeld_) Mox::Dravel::AssetManager::Instance().ReleaseAsset(texPath, 1);
  texPath = key;
  keyHeld_ = true;
}

void NTexture::DestroyTexture() {
  engine::Texture* texture = nativeTexture_.get();
  engine::Texture2D* alpha = alphaTexture_.get();
  if (destroyMethod == DestroyMethod::Unload) {
    if (texture) engine::Resources::UnloadAsset(texture);
    if (alpha) engine::Resources::UnloadAsset(alpha);
  }
  // ReleaseTemp hands render textures back to the temporary pool; the engine stand-in has no
  // such pool, so the engine textures are left as they are.
  if (keyHeld_) {
    // Cleared so that a second DestroyTexture, or a later HoldKey, does not give the same
    // reference back twice.
    keyHeld_ = false;
    Mox::Dravel::AssetManager::Instance().ReleaseAsset(texPath, 1);
  }
  nativeTexture_ = nullptr;
  alphaTexture_ = nullptr;
}

void NTexture::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (root_) {
    // Other regions may still share the root, so only this region's share goes; nativeTexture()
    // then returns null.
    root_.reset();
    return;
  }
  DestroyTexture();
}

}  // namespace Loomkit

/*
 * Adds packages from the engine's built-in resources, without the asset manager. AddPackage
 * registers the descriptor with LoadFromResources as the loader, which later fetches an item's
 * resource by name and hands it to the item as a sound or an atlas.
 */
#include <string>

#include "platform/engine/audio_clip.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {

UIPackage* UIPackage::AddPackage(const std::string& assetPath) {
  // A path already registered returns its package without reading the descriptor again.
  if (UIPackage* registered = GetById(assetPath)) return registered;
  auto* description = engine::Resources::Load<engine::TextAsset>(assetPath + "_lmk");
  if (description == nullptr) {
    engine::Debug::LogError("UI package not found in the built-in resources: " + assetPath);
    return nullptr;
  }
  return AddPackage(description->bytes(), assetPath, &UIPackage::LoadFromResources);
}

void UIPackage::LoadFromResources(const std::string& name, const std::string&, std::type_index type,
                                  PackageItem* item) {
  engine::Object* resource = engine::Resources::Load(name);
  if (type == typeid(engine::AudioClip)) {
    // The cast gives null for a missing or mistyped resource, and the item is told even then.
    item->OnSoundLoaded(dynamic_cast<engine::AudioClip*>(resource));
    return;
  }
  auto* texture = dynamic_cast<engine::Texture2D*>(resource);
  // Without an image loader of its own, the engine hands an image over as its encoded bytes.
  if (auto* encoded = dynamic_cast<engine::TextAsset*>(resource)) {
    texture = engine::Engine::Current().CreateObject<engine::Texture2D>(name, 2, 2);
    // A non-empty result means decoding failed; the new texture is destroyed and the item receives
    // null.
    if (!texture->LoadImage(encoded->bytes()).empty()) {
      engine::DestroyImmediate(texture);
      texture = nullptr;
    }
  }
  item->OnAtlasLoaded(texture);
}

}  // namespace Loomkit

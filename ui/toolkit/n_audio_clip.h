#pragma once

#include <string>

#include "assets/asset_manager.h"
#include "platform/engine/audio_clip.h"
#include "platform/engine/object.h"
#include "ui/toolkit/n_texture.h"

namespace Loomkit {

// A sound as the toolkit plays it. Main thread only.
class NAudioClip {
 public:
  explicit NAudioClip(engine::AudioClip* clip) : nativeClip_(clip) {}

  engine::AudioClip* nativeClip() const { return nativeClip_.get(); }
  DestroyMethod destroyMethod = DestroyMethod::Destroy;
  // The asset key the clip came from; "" for clips that did not come from the asset facade.
  std::string clipPath;

  // Frees the clip's data when the destroy method says Unload; the wrapper lets go either way.
  void Unload() {
    engine::AudioClip* clip = nativeClip_.get();
    if (clip && destroyMethod == DestroyMethod::Unload) clip->UnloadAudioData();
    nativeClip_ = nullptr;
  }
  // Takes a newly loaded clip: the one held before is unloaded and its key given back.
  void Reload(engine::AudioClip* clip) {
    engine::AudioClip* held = nativeClip_.get();
    if (held && held != clip) held->UnloadAudioData();
    ReleaseKey();
    nativeClip_ = clip;
  }
  void ReleaseKey() {
    if (clipPath.empty()) return;
    Mox::Dravel::AssetManager::Instance().ReleaseAsset(clipPath, 1);
    clipPath.clear();
  }

 private:
  engine::Ref<engine::AudioClip> nativeClip_;
};

}  // namespace Loomkit

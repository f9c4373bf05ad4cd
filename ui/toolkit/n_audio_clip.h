#pragma once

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

  // Frees the clip's data when the destroy method says Unload; the wrapper lets go either way.
  void Unload() {
    engine::AudioClip* clip = nativeClip_.get();
    if (clip && destroyMethod == DestroyMethod::Unload) clip->UnloadAudioData();
    nativeClip_ = nullptr;
  }
  void Reload(engine::AudioClip* clip) { nativeClip_ = clip; }

 private:
  engine::Ref<engine::AudioClip> nativeClip_;
};

}  // namespace Loomkit

#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/render/volume_profile.h"

namespace render {

// A component that puts a profile into the blend: a global volume affects every camera. Volumes
// are kept in creation order. Main thread only.
class Volume final : public engine::Behaviour {
 public:
  Volume();
  ~Volume() override;

  // Every live volume, in creation order.
  static std::vector<Volume*> allVolumes();

  VolumeProfile* profile() const { return profile_.get(); }
  void SetProfile(VolumeProfile* profile) { profile_ = profile; }
  bool isGlobal() const { return isGlobal_; }
  void SetIsGlobal(bool isGlobal) { isGlobal_ = isGlobal; }
  // How much the profile counts, in [0, 1].
  float weight() const { return weight_; }
  void SetWeight(float weight);
  // Higher priorities blend later, over lower ones.
  float priority() const { return priority_; }
  void SetPriority(float priority) { priority_ = priority; }

 private:
  engine::Ref<VolumeProfile> profile_;
  bool isGlobal_ = true;
  float weight_ = 1;
  float priority_ = 0;
};

}  // namespace render

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/animation_clip.h"
#include "platform/engine/object.h"

namespace engine {

// A controller that plays its base controller's states with some clips replaced: each override
// is keyed by the name of the base clip it stands for. Main thread only.
class AnimatorOverrideController final : public Object {
 public:
  explicit AnimatorOverrideController(std::string name = {}) : Object(std::move(name)) {}

  AnimatorController* runtimeAnimatorController() const { return base_.get(); }
  void SetRuntimeAnimatorController(Ref<AnimatorController> base) { base_ = std::move(base); }

  // What plays for the base clip named `name`: its override, else the base clip itself; none
  // when the base has no clip of that name.
  AnimationClip* GetClip(const std::string& name) const;
  // Makes `clip` play for the base clip named `name`; none takes the override away. A name the
  // base does not have is ignored.
  void SetClip(const std::string& name, Ref<AnimationClip> clip);
  // The base clips, each replaced by its override.
  std::vector<AnimationClip*> animationClips() const;

 private:
  const Ref<AnimationClip>* FindOverride(const std::string& name) const;

  Ref<AnimatorController> base_;
  std::vector<std::pair<std::string, Ref<AnimationClip>>> overrides_;
};

}  // namespace engine

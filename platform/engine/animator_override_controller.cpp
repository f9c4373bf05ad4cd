/*
 * Resolves a clip name in two steps: the base controller decides whether the name exists, and the
 * override list decides what stands in for it. The base is asked on each lookup, so overrides
 * survive a change of base and take effect where the new base has their names.
 */
#include "platform/engine/animator_override_controller.h"

#include <algorithm>

namespace engine {
namespace {

AnimationClip* BaseClip(const AnimatorController* base, const std::string& name) {
  if (base == nullptr) return nullptr;
  for (AnimationClip* clip : base->animationClips()) {
    if (clip->name() == name) return clip;
  }
  return nullptr;
}

}  // namespace

// The result points into the vector, so it must not be kept across a SetClip call.
const Ref<AnimationClip>* AnimatorOverrideController::FindOverride(const std::string& name) const {
  auto found = std::find_if(overrides_.begin(), overrides_.end(),
                            [&name](const auto& entry) { return entry.first == name; });
  return found == overrides_.end() ? nullptr : &found->second;
}

AnimationClip* AnimatorOverrideController::GetClip(const std::string& name) const {
  AnimationClip* original = BaseClip(base_.get(), name);
  if (original == nullptr) return nullptr;
  const Ref<AnimationClip>* replacement = FindOverride(name);
  // An entry can outlast its clip; the reference then gives null and the original plays again.
  AnimationClip* alive = replacement != nullptr ? replacement->get() : nullptr;
  return alive != nullptr ? alive : original;
}

void AnimatorOverrideController::SetClip(const std::string& name, Ref<AnimationClip> clip) {
  if (BaseClip(base_.get(), name) == nullptr) return;
  // Erasing first keeps at most one entry per name, and is all that happens when `clip` is none.
  std::erase_if(overrides_, [&name](const auto& entry) { return entry.first == name; });
  if (clip) overrides_.emplace_back(name, std::move(clip));
}

std::vector<AnimationClip*> AnimatorOverrideController::animationClips() const {
  std::vector<AnimationClip*> clips;
  if (base_.get() == nullptr) return clips;
  for (AnimationClip* clip : base_->animationClips()) clips.push_back(GetClip(clip->name()));
  return clips;
}

}  // namespace engine

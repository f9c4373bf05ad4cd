/*
 * Walks one override controller through its life: no base, a base without overrides, an override
 * set, taken away, and finally destroyed while still in use.
 */
#include "platform/engine/animator_override_controller.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace engine {
namespace {

TEST(AnimatorOverrideControllerTest, OverridesReplaceBaseClipsByName) {
  Engine engine;
  auto* idle = engine.CreateObject<AnimationClip>("idle", 1.0f);
  auto* run = engine.CreateObject<AnimationClip>("run", 0.5f);
  auto* dash = engine.CreateObject<AnimationClip>("dash", 0.3f);
  auto* base = engine.CreateObject<AnimatorController>("hero");
  base->AddClip(idle);
  base->AddClip(run);
  auto* overrides = engine.CreateObject<AnimatorOverrideController>("skin");
  EXPECT_EQ(overrides->GetClip("run"), nullptr) << "no base yet";
  overrides->SetRuntimeAnimatorController(base);

  EXPECT_EQ(overrides->GetClip("run"), run);
  overrides->SetClip("run", dash);
  // Must leave no trace, since "jump" is not a clip of the base.
  overrides->SetClip("jump", dash);
  EXPECT_EQ(overrides->GetClip("run"), dash);
  EXPECT_EQ(overrides->GetClip("jump"), nullptr) << "the base has no such clip";
  // The list keeps the order of the base: idle passes through and dash takes the place of run.
  EXPECT_EQ(overrides->animationClips(), (std::vector<AnimationClip*>{idle, dash}));
  overrides->SetClip("run", nullptr);
  EXPECT_EQ(overrides->GetClip("run"), run) << "none takes the override away";
  overrides->SetClip("run", dash);
  // The entry for "run" is still stored here, so the fallback comes from its dead reference and
  // not from a removal.
  engine.DestroyImmediate(dash);
  EXPECT_EQ(overrides->GetClip("run"), run) << "a destroyed override counts as none";
}

}  // namespace
}  // namespace engine

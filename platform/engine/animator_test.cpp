#include "platform/engine/animator.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {
namespace {

TEST(AnimatorTest, RecordsTheStatesItIsAskedToPlay) {
  Engine engine;
  auto* animator = GameObject::Create("hero")->AddComponent<Animator>();
  EXPECT_EQ(animator->currentState(), "");
  animator->Play("idle");
  animator->Play("attack");
  animator->Play("idle");
  EXPECT_EQ(animator->currentState(), "idle");
  EXPECT_EQ(animator->playedStates(), (std::vector<std::string>{"idle", "attack", "idle"}));
}

}  // namespace
}  // namespace engine

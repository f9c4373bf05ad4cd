/*
 * Exercises the lazy creation of a component on "PersistRoot": before the root exists, after the
 * component is destroyed, and beside one placed by hand.
 */
#include "core/mono_singleton.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Mox::Dravel {
namespace {

// N gives each test its own type, and with it separate static references, so no cached instance
// passes from one test to the next.
template <int N>
class Rooted : public MonoSingleton<Rooted<N>> {};

class MonoSingletonTest : public ::testing::Test {
 protected:
  engine::Engine engine;
};

TEST_F(MonoSingletonTest, NoneBeforePersistRootExistsThenAddedToItOnALaterRead) {
  using R = Rooted<1>;
  EXPECT_EQ(R::instance(), nullptr);
  engine::GameObject* root = engine::GameObject::Create("PersistRoot");
  R* instance = R::instance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->gameObject(), root);
  // The second read returns the cached component instead of adding another.
  EXPECT_EQ(R::instance(), instance);
}

TEST_F(MonoSingletonTest, AfterTheComponentIsDestroyedTheNextReadAddsANewOne) {
  using R = Rooted<2>;
  engine::GameObject* root = engine::GameObject::Create("PersistRoot");
  R* first = R::instance();
  engine.DestroyImmediate(first);
  R* second = R::instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(root->GetComponent<R>(), second);
}

TEST_F(MonoSingletonTest, AComponentAlreadyOnPersistRootIsNotLookedFor) {
  using R = Rooted<3>;
  engine::GameObject* root = engine::GameObject::Create("PersistRoot");
  R* placed = root->AddComponent<R>();
  // The hand-placed component never entered s_instance, so the read adds a second one to the same
  // object.
  EXPECT_NE(R::instance(), placed);
}

}  // namespace
}  // namespace Mox::Dravel

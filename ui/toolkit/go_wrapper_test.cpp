/*
 * Checks what becomes of a wrapped engine object when its wrapper is disposed or given another
 * target. An engine step follows the disposal before the object's fate is read through a Ref,
 * which turns null once the object is destroyed.
 */
#include "ui/toolkit/go_wrapper.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace Loomkit {
namespace {

class GoWrapperTest : public ::testing::Test {
 protected:
  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(GoWrapperTest, DisposingDestroysTheWrappedObjectWhereverItIs) {
  for (const bool movedAway : {false, true}) {
    SCOPED_TRACE(movedAway);
    engine::GameObject* effect = engine::GameObject::Create("effect");
    const engine::Ref<engine::GameObject> held(effect);
    auto wrapper = std::make_shared<GoWrapper>(effect);
    ASSERT_EQ(effect->transform()->parent(), wrapper->gameObject()->transform());
    // Detached from the wrapper, the object would not go with the wrapper's own engine object, so
    // this round shows that it is freed by itself.
    if (movedAway) effect->transform()->SetParent(nullptr, true);
    wrapper->Dispose();
    EXPECT_EQ(wrapper->wrapTarget(), nullptr);
    EXPECT_TRUE(wrapper->isDisposed());
    engine.Step(1.0 / 30);
    EXPECT_EQ(held.get(), nullptr);
    // The second dispose has to return at once, its target already cleared.
    wrapper->Dispose();
  }
}

TEST_F(GoWrapperTest, ATargetLetGoOfStaysAlive) {
  engine::GameObject* first = engine::GameObject::Create("first");
  const engine::Ref<engine::GameObject> held(first);
  auto wrapper = std::make_shared<GoWrapper>(first);
  wrapper->SetWrapTarget(engine::GameObject::Create("second"), false);
  wrapper->Dispose();
  engine.Step(1.0 / 30);
  ASSERT_NE(held.get(), nullptr);
  EXPECT_EQ(first->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace Loomkit

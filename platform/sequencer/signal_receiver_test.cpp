/*
 * Checks SignalReceiver with listeners that write into a `heard` list, so that which listeners
 * ran, and in what order, can be compared directly. One test covers registering, replacing and
 * removing reactions; the other has listeners that change the receiver while it is notifying them.
 */
#include "platform/sequencer/signal_receiver.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace sequencer {
namespace {

TEST(SignalReceiverTest, KeepsOneOrderedReactionPerSignal) {
  engine::Engine engine;
  auto* receiver = engine::GameObject::Create("stage")->AddComponent<SignalReceiver>();
  const auto go = SignalAsset::Named("go");
  const auto halt = SignalAsset::Named("halt");
  std::vector<std::string> heard;
  Reaction onGo;
  onGo.AddListener([&heard] { heard.push_back("go 1"); });
  const int second = onGo.AddListener([&heard] { heard.push_back("go 2"); });
  onGo.AddListener([&heard] { heard.push_back("go 3"); });
  // Taking out the middle of three listeners shows that removal goes by id and keeps the order of
  // the rest.
  onGo.RemoveListener(second);
  // Registered first although "go" sorts before "halt", so the order checked below can only be
  // that of registration.
  receiver->AddReaction(halt, {});
  receiver->AddReaction(go, onGo);
  EXPECT_EQ(receiver->GetRegisteredSignals(),
            (std::vector<std::shared_ptr<SignalAsset>>{halt, go}));
  EXPECT_TRUE(receiver->Has(go.get()));
  receiver->OnNotify(*go);
  EXPECT_EQ(heard, (std::vector<std::string>{"go 1", "go 3"}));

  Reaction replaced;
  replaced.AddListener([&heard] { heard.push_back("replaced"); });
  receiver->AddReaction(go, replaced);
  EXPECT_EQ(receiver->GetRegisteredSignals(), (std::vector<std::shared_ptr<SignalAsset>>{halt, go}))
      << "a reaction given again keeps its place";
  // A count of 1, not 3, shows that the two listeners left in the old reaction were replaced and
  // not added to.
  EXPECT_EQ(receiver->GetReaction(go.get())->listenerCount(), 1);
  receiver->Remove(halt.get());
  EXPECT_FALSE(receiver->Has(halt.get()));
  EXPECT_EQ(receiver->GetReaction(halt.get()), nullptr);
  receiver->OnNotify(*halt);
  // The two entries come from the earlier notification of `go`; the replacement has not been
  // notified.
  EXPECT_EQ(heard.size(), 2u) << "nothing reacts to a signal it does not have";
}

TEST(SignalReceiverTest, AListenerMayRemoveItsReactionOrDestroyTheReceiver) {
  engine::Engine engine;
  auto* receiver = engine::GameObject::Create("stage")->AddComponent<SignalReceiver>();
  const auto go = SignalAsset::Named("go");
  std::vector<std::string> heard;
  Reaction reaction;
  // Removes the reaction that is running; the next listener must still be called, because the run
  // works on copies.
  reaction.AddListener([&] {
    heard.push_back("removes");
    receiver->Remove(go.get());
  });
  // From here destroyed() is true, so the check that follows this listener ends the run before
  // "after".
  reaction.AddListener([&] {
    heard.push_back("destroys");
    engine.DestroyImmediate(receiver);
  });
  reaction.AddListener([&] { heard.push_back("after"); });
  receiver->AddReaction(go, reaction);
  receiver->OnNotify(*go);
  EXPECT_EQ(heard, (std::vector<std::string>{"removes", "destroys"}))
      << "the listeners run from a copy, and stop once the receiver is destroyed";
}

}  // namespace
}  // namespace sequencer

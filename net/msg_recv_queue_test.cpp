/*
 * Checks the receive ring first on one thread, for capacity, order, reset and the pause handshake,
 * and then with a real producer thread. The threaded test plays the receive worker against the
 * main thread: the producer waits at each pause, the consumer pops and hands the pause back. A
 * lost pause shows as a timeout instead of a hang.
 */
#include "net/msg_recv_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Mox::Dravel {
namespace {

TEST(MsgRecvQueueTest, HoldsAtMost999MessagesAndRefusesThe1000th) {
  MsgRecvQueue queue;
  for (int i = 0; i < MsgRecvQueue::MaxMsgNum - 1; ++i) {
    ASSERT_TRUE(queue.Push(std::make_shared<ProtoDynamic>())) << i;
  }
  // With 999 pushed, the write index is 999 and its successor wraps to 0, the read index, so the
  // push is refused before the message is marked in use.
  auto refused = std::make_shared<ProtoDynamic>();
  EXPECT_FALSE(queue.Push(refused));
  EXPECT_FALSE(refused->isUsing());
  EXPECT_EQ(queue.Count(), 999);
  EXPECT_TRUE(queue.Full());
}

TEST(MsgRecvQueueTest, PopsInPushOrderAcrossTheWrapAndMarksPushedMessagesInUse) {
  MsgRecvQueue queue;
  // More rounds than slots: round 999 uses the last slot and round 1000 starts again at slot 0.
  for (std::uint32_t round = 0; round < 1500; ++round) {
    auto message = std::make_shared<ProtoDynamic>();
    message->SetProtoId(round);
    ASSERT_TRUE(queue.Push(message));
    EXPECT_TRUE(message->isUsing());
    std::shared_ptr<ProtoDynamic> popped = queue.Pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->protoId(), round);
  }
  EXPECT_EQ(queue.Pop(), nullptr);
  EXPECT_EQ(queue.Count(), 0);
}

TEST(MsgRecvQueueTest, ResetEmptiesTheRingAndDisposesWhatItHeld) {
  MsgRecvQueue queue;
  // Second owners, so the messages can still be examined after the ring has let go of them.
  std::vector<std::shared_ptr<ProtoDynamic>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_shared<ProtoDynamic>());
    held.back()->SetBuffer(std::vector<std::uint8_t>{1, 2});
    ASSERT_TRUE(queue.Push(held.back()));
  }
  queue.Reset();
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_EQ(queue.Pop(), nullptr);
  for (const auto& message : held) {
    EXPECT_FALSE(message->isUsing());
    EXPECT_FALSE(message->buffer().has_value());
  }
}

void Fill(MsgRecvQueue& queue, int count) {
  for (int i = 0; i < count; ++i) ASSERT_TRUE(queue.Push(std::make_shared<ProtoDynamic>()));
}

TEST(MsgRecvQueueTest, PauseOnlyAtAFullRingAndTakenOnce) {
  MsgRecvQueue queue;
  // 998 messages, one short of full, so neither a pause nor a mark for one may appear.
  Fill(queue, MsgRecvQueue::MaxMsgNum - 2);
  EXPECT_FALSE(queue.PauseIfFull());
  EXPECT_FALSE(queue.TakePause());
  Fill(queue, 1);
  EXPECT_TRUE(queue.PauseIfFull());
  ASSERT_NE(queue.Pop(), nullptr);
  EXPECT_TRUE(queue.TakePause());
  EXPECT_FALSE(queue.TakePause());
  EXPECT_FALSE(queue.PauseIfFull());
}

TEST(MsgRecvQueueTest, ResetDropsAPause) {
  MsgRecvQueue queue;
  Fill(queue, MsgRecvQueue::MaxMsgNum - 1);
  ASSERT_TRUE(queue.PauseIfFull());
  queue.Reset();
  EXPECT_FALSE(queue.TakePause());
}

// Gives up after 20 seconds, which turns a stalled producer into a failed test.
bool PollUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The producer waits at every pause until the consumer takes it, as the receive worker does; a
// pause the consumer missed would stop the producer for good.
TEST(MsgRecvQueueTest, ProducerPausedAtAFullRingIsAlwaysResumed) {
  constexpr std::uint32_t kMessages = 200000;
  // About three ring fills, so a full round can finish only if the producer keeps running while
  // the ring is drained.
  constexpr std::uint32_t kDrainPerRound = 3 * MsgRecvQueue::MaxMsgNum;
  MsgRecvQueue queue;
  std::atomic<bool> resumed{false};
  std::atomic<bool> stop{false};
  std::atomic<int> pauses{0};
  std::thread producer([&] {
    for (std::uint32_t id = 0; id < kMessages && !stop; ++id) {
      if (queue.PauseIfFull()) {
        ++pauses;
        while (!resumed.exchange(false) && !stop) std::this_thread::yield();
      }
      auto message = std::make_shared<ProtoDynamic>();
      message->SetProtoId(id);
      // Room is certain: the consumer only ever makes more.
      EXPECT_TRUE(queue.Push(std::move(message))) << id;
    }
  });
  std::uint32_t next = 0;
  bool inOrder = true;
  // Holding back fills the ring; a pause the drain took counts too.
  auto drained = [&](std::uint32_t target) {
    const std::uint32_t before = next;
    while (std::shared_ptr<ProtoDynamic> message = queue.Pop()) {
      inOrder = inOrder && message->protoId() == next;
      ++next;
    }
    // Asked only after something was popped, when the ring has room for the resumed producer.
    if (next > before && queue.TakePause()) resumed = true;
    return next >= target || !inOrder;
  };
  int pausesBeforeDrain = 0;
  bool progress = true;
  for (int round = 0; next < kMessages && inOrder && progress; ++round) {
    // Rounds that drain as soon as the ring is full pop while the producer decides to pause.
    const bool atFull = round % 2 == 1;
    // Near the end the producer may run out of messages before the ring fills, and waiting for
    // that would time out.
    if (kMessages - next > MsgRecvQueue::MaxMsgNum) {
      progress = PollUntil([&] { return atFull ? queue.Full() : pauses > pausesBeforeDrain; });
    }
    pausesBeforeDrain = pauses;
    const std::uint32_t target = std::min(kMessages, next + kDrainPerRound);
    progress = progress && PollUntil([&] { return drained(target); });
  }
  // Frees a producer still waiting at a pause, which join would otherwise wait for.
  stop = true;
  producer.join();
  EXPECT_TRUE(inOrder) << "out of order at " << next;
  EXPECT_EQ(next, kMessages) << "producer stalled after " << pauses << " pauses";
}

}  // namespace
}  // namespace Mox::Dravel

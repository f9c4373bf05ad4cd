#include "net/msg_recv_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mox::Dravel {
namespace {

TEST(MsgRecvQueueTest, HoldsAtMost999MessagesAndRefusesThe1000th) {
  MsgRecvQueue queue;
  for (int i = 0; i < MsgRecvQueue::MaxMsgNum - 1; ++i) {
    ASSERT_TRUE(queue.Push(std::make_shared<ProtoDynamic>())) << i;
  }
  auto refused = std::make_shared<ProtoDynamic>();
  EXPECT_FALSE(queue.Push(refused));
  EXPECT_FALSE(refused->isUsing());
  EXPECT_EQ(queue.Count(), 999);
  EXPECT_TRUE(queue.Full());
}

TEST(MsgRecvQueueTest, PopsInPushOrderAcrossTheWrapAndMarksPushedMessagesInUse) {
  MsgRecvQueue queue;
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

}  // namespace
}  // namespace Mox::Dravel

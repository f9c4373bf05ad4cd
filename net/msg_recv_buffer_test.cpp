/*
 * Tests the frame buffer by feeding it bytes and by setting its public counters directly. The
 * counters reach states, such as a start position near the end of the buffer, that would otherwise
 * take about a megabyte of traffic. No socket is involved, so the cases are repeatable.
 */
#include "net/msg_recv_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/proto_writer.h"

namespace Mox::Dravel {
namespace {

void Receive(MsgRecvBuffer& buffer, const std::uint8_t* bytes, std::size_t count) {
  std::span<std::uint8_t> space = buffer.ReceiveSpace();
  // A fatal assertion ends only this helper, before the copy could overrun the space; the calling
  // test goes on.
  ASSERT_LE(count, space.size());
  std::memcpy(space.data(), bytes, count);
  buffer.Commit(static_cast<std::int32_t>(count));
}

TEST(MsgRecvBufferTest, FourthFrameWithTwoBytesStaysPendingWithoutALength) {
  ProtoWriter writer;
  std::vector<std::uint8_t> stream;
  for (std::uint32_t id = 1; id <= 3; ++id) {
    const auto frame = writer.write(id, 0, 0, 0, 0, std::vector<std::uint8_t>(id, 0));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  const auto fourth = writer.write(4, 0, 0, 0, 0, {});
  stream.insert(stream.end(), fourth.begin(), fourth.begin() + 2);

  MsgRecvBuffer buffer;
  Receive(buffer, stream.data(), stream.size());
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(buffer.PeekFrame(), MsgRecvBuffer::FrameState::Complete);
    buffer.ConsumeFrame();
  }
  EXPECT_EQ(buffer.PeekFrame(), MsgRecvBuffer::FrameState::NeedMore);
  EXPECT_EQ(buffer.recvBytes, 2);
  // ConsumeFrame cleared the length with two bytes left, and PeekFrame returned before reading a
  // new one.
  EXPECT_EQ(buffer.msgLength, 0);
}

struct LengthCase {
  std::uint32_t length;
  MsgRecvBuffer::FrameState state;
};

TEST(MsgRecvBufferTest, LengthsOutside28To1048576AreInvalid) {
  const LengthCase cases[] = {{0, MsgRecvBuffer::FrameState::Invalid},
                              {27, MsgRecvBuffer::FrameState::Invalid},
                              {28, MsgRecvBuffer::FrameState::Complete},
                              {1048576, MsgRecvBuffer::FrameState::NeedMore},
                              {1048577, MsgRecvBuffer::FrameState::Invalid},
                              {0xFFFFFFFF, MsgRecvBuffer::FrameState::Invalid}};
  for (const LengthCase& test : cases) {
    MsgRecvBuffer buffer;
    std::vector<std::uint8_t> header(28, 0);
    // Big-endian, as the buffer reads it: 1048577 is 0x00100001 and gives 00 10 00 01.
    for (int i = 0; i < 4; ++i) header[std::size_t(i)] = std::uint8_t(test.length >> (24 - 8 * i));
    Receive(buffer, header.data(), header.size());
    EXPECT_EQ(buffer.PeekFrame(), test.state) << test.length;
    EXPECT_EQ(buffer.LengthAtStart(), test.length);
  }
}

TEST(MsgRecvBufferTest, PendingBytesMoveToTheFrontOnceTheStartRunsPastTheLastFrameStart) {
  MsgRecvBuffer buffer;
  // The first start position that triggers the move. Behind the 3 moved bytes 1049597 are free,
  // which the cap cuts to 1048576.
  buffer.startPos = MsgRecvBuffer::MaxStartPos;
  buffer.recvBytes = 3;
  std::span<std::uint8_t> space = buffer.ReceiveSpace();
  EXPECT_EQ(buffer.startPos, 0);
  EXPECT_EQ(space.size(), std::size_t(MsgRecvBuffer::MaxMsgLength));
}

TEST(MsgRecvBufferTest, LargestFrameDoesNotFitBehindAHighStart) {
  MsgRecvBuffer buffer;
  // 1049600 - 2000 leaves 1047600 bytes, 976 too few for the largest frame.
  buffer.startPos = 2000;
  buffer.recvBytes = 10;
  buffer.msgLength = MsgRecvBuffer::MaxMsgLength;
  EXPECT_FALSE(buffer.PendingFrameFits());
  buffer._MoveBuffer();
  EXPECT_EQ(buffer.startPos, 0);
  EXPECT_TRUE(buffer.PendingFrameFits());
}

}  // namespace
}  // namespace Mox::Dravel

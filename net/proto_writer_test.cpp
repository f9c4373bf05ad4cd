/*
 * Pins the exact bytes ProtoWriter produces, and that one writer can be used for frame after
 * frame.
 */
#include "net/proto_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mox::Dravel {
namespace {

TEST(ProtoWriterTest, WritesTheSixHeaderFieldsBigEndianThenThePayload) {
  ProtoWriter writer;
  const std::vector<std::uint8_t> payload{0xAA, 0xBB};
  // Nearly every header byte is distinct, so swapped fields or a reversed byte order would show;
  // the negative user id checks that all eight bytes carry the sign.
  const std::vector<std::uint8_t> frame =
      writer.write(0x01020304, -2, 0x11121314, 0x21222324, 0x31323334, payload);
  const std::vector<std::uint8_t> expected{0,    0,    0,    30,  // length: 28 + 2
                                           1,    2,    3,    4,   // proto
                                           0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFE,  // userId -2
                                           0x11, 0x12, 0x13, 0x14,  // cseq
                                           0x21, 0x22, 0x23, 0x24,  // sseq
                                           0x31, 0x32, 0x33, 0x34,  // flag
                                           0xAA, 0xBB};
  EXPECT_EQ(frame, expected);
}

TEST(ProtoWriterTest, ReusedWriterStartsEveryFrameAfresh) {
  ProtoWriter writer;
  // This leaves 128 bytes in the stream; if they survived, the next frame would be longer than 28
  // bytes and begin with the old header.
  writer.write(1, 0, 0, 0, 0, std::vector<std::uint8_t>(100, 7));
  const std::vector<std::uint8_t> empty = writer.write(2, 0, 0, 0, 0, {});
  ASSERT_EQ(empty.size(), 28u);
  EXPECT_EQ(empty[3], 28);
  EXPECT_EQ(empty[7], 2);
}

}  // namespace
}  // namespace Mox::Dravel

/*
 * Feeds frames built by ProtoWriter to ProtoDynamic, so that writer and parser are held to one
 * header layout, and checks what a reused or disposed object still holds.
 */
#include "net/proto_dynamic.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/proto_writer.h"

namespace Mox::Dravel {
namespace {

// The result is 28 + payloadLength bytes long; the tests pass that sum as msgLength, such as 31
// for three bytes.
std::vector<std::uint8_t> Frame(std::size_t payloadLength, std::uint8_t fill) {
  ProtoWriter writer;
  return writer.write(9, 0, 5, 6, 7, std::vector<std::uint8_t>(payloadLength, fill));
}

TEST(ProtoDynamicTest, ParsesSequencesAndFlagFromTheHeader) {
  const std::vector<std::uint8_t> frame = Frame(3, 1);
  ProtoDynamic message;
  ASSERT_TRUE(message.AcceptBuffer(frame.data(), 0, 31));
  EXPECT_EQ(message.cseq(), 5u);
  EXPECT_EQ(message.sseq(), 6u);
  EXPECT_EQ(message.flag(), 7u);
  EXPECT_EQ(message.getDataLength(), 3u);
}

TEST(ProtoDynamicTest, RejectsAMissingBufferAndFramesShorterThanTheHeader) {
  const std::vector<std::uint8_t> frame = Frame(0, 0);
  ProtoDynamic message;
  // 28 would be long enough, so the null pointer alone causes this refusal; 27 below is one byte
  // short of a header.
  EXPECT_FALSE(message.AcceptBuffer(nullptr, 0, 28));
  EXPECT_FALSE(message.AcceptBuffer(frame.data(), 0, 27));
}

// The payload shrinks from 10 bytes to 2 to none, so bytes left from an earlier message would
// show.
TEST(ProtoDynamicTest, ReusedObjectHandsOverExactlyEachPayloadAndNoneWhenEmpty) {
  ProtoDynamic message;
  const std::vector<std::uint8_t> longer = Frame(10, 0xAB);
  ASSERT_TRUE(message.AcceptBuffer(longer.data(), 0, 38));
  const std::vector<std::uint8_t> shorter = Frame(2, 0xCD);
  ASSERT_TRUE(message.AcceptBuffer(shorter.data(), 0, 30));
  EXPECT_EQ(message.buffer(), (std::vector<std::uint8_t>{0xCD, 0xCD}));
  const std::vector<std::uint8_t> empty = Frame(0, 0);
  ASSERT_TRUE(message.AcceptBuffer(empty.data(), 0, 28));
  EXPECT_FALSE(message.buffer().has_value());
}

TEST(ProtoDynamicTest, DisposeDropsThePayloadAndTheInUseMark) {
  const std::vector<std::uint8_t> frame = Frame(4, 1);
  ProtoDynamic message;
  ASSERT_TRUE(message.AcceptBuffer(frame.data(), 0, 32));
  // AcceptBuffer leaves the mark alone, so it is set by hand to give Dispose something to clear.
  message.SetUsing(true);
  message.Dispose();
  EXPECT_FALSE(message.buffer().has_value());
  EXPECT_FALSE(message.isUsing());
}

}  // namespace
}  // namespace Mox::Dravel

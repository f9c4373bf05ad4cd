/*
 * Tests the decoding of received payloads with real LZ4 data. The helpers compress a known pattern
 * and wrap it in a frame, and the fixture records what reaches the exception reporter and the log.
 * Each test then checks the return value and the payload afterwards.
 */
#include "net/msg_transform.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw) {
  // Sized for the worst case, as LZ4 may make data larger, and cut to the real size below.
  std::vector<std::uint8_t> out(std::size_t(LZ4_compressBound(int(raw.size()))));
  const int size =
      LZ4_compress_default(reinterpret_cast<const char*>(raw.data()),
                           reinterpret_cast<char*>(out.data()), int(raw.size()), int(out.size()));
  out.resize(std::size_t(size));
  return out;
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // Repeats every 251 bytes, so it compresses well, and a shifted or truncated result would not
  // match.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t((i * 7) % 251);
  return bytes;
}

// A message as the receiver leaves it: a payload, a flag, no header bytes needed.
class MsgTransformTest : public ::testing::Test {
 protected:
  MsgTransformTest() {
    MsgTransform::SetExceptionReporter(
        [this](const std::string& name, const std::string& message, const std::string& stack) {
          reports.push_back(name + "|" + message + "|" + stack);
        });
  }
  // The reporter is static and holds this fixture's address, so it must be gone before the fixture
  // is.
  ~MsgTransformTest() override { MsgTransform::SetExceptionReporter(nullptr); }

  static std::unique_ptr<ProtoDynamic> Message(std::vector<std::uint8_t> payload,
                                               std::uint32_t flag) {
    std::vector<std::uint8_t> frame(28, 0);
    // The flag ends the header, big-endian at bytes 24 to 27: flag 1 gives 00 00 00 01.
    for (int i = 0; i < 4; ++i) frame[std::size_t(24 + i)] = std::uint8_t(flag >> (24 - 8 * i));
    frame.insert(frame.end(), payload.begin(), payload.end());
    auto message = std::make_unique<ProtoDynamic>();
    message->AcceptBuffer(frame.data(), 0, std::uint32_t(frame.size()));
    return message;
  }

  engine::LogCapture log;
  std::vector<std::string> reports;
};

TEST_F(MsgTransformTest, DecodesPayloadsUpTo1MiBAndThenUpTo2MiB) {
  // The first two sizes fit the first attempt, 1048576 exactly; one byte more needs the second,
  // which 2097152 fills.
  for (std::size_t size :
       {std::size_t{100}, std::size_t{1048576}, std::size_t{1048577}, std::size_t{2097152}}) {
    const std::vector<std::uint8_t> raw = Pattern(size);
    auto message = Message(Compress(raw), 1);
    EXPECT_TRUE(MsgTransform::tryTransformMsg(*message, 3)) << size;
    EXPECT_EQ(message->buffer(), raw) << size;
    EXPECT_EQ(message->flag(), 1u);
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(MsgTransformTest, LeavesPayloadsWithoutBitZeroOrWithoutBytesAlone) {
  const std::vector<std::uint8_t> raw = Compress(Pattern(64));
  auto plain = Message(raw, 2);
  EXPECT_FALSE(MsgTransform::tryTransformMsg(*plain, 3));
  EXPECT_EQ(plain->buffer(), raw);
  auto empty = Message({}, 1);
  // An empty payload leaves no buffer at all, so this returns before the decoder is called.
  EXPECT_FALSE(MsgTransform::tryTransformMsg(*empty, 3));
  EXPECT_FALSE(empty->buffer().has_value());
}

TEST_F(MsgTransformTest, UndecodablePayloadIsReportedOnceAndHandedOnAsReceived) {
  const std::vector<std::uint8_t> garbage{0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  auto message = Message(garbage, 1);
  EXPECT_FALSE(MsgTransform::tryTransformMsg(*message, 4242));
  EXPECT_EQ(message->buffer(), garbage);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"MsgTransform failed to LZ4-decompress =4242|length=5|"}));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "MsgTransform: failed to LZ4-decompress proto 4242, compressedLen=5"));
}

}  // namespace
}  // namespace Mox::Dravel

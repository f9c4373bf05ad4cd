/*
 * Feeds byte streams to a WsFrameReassembler and checks which frames come out, in what order and
 * after which message. The fixture's Append passes a handler that records each frame, and
 * stopAfter decides when that handler asks to stop. Each test builds a stream of peer frames, cuts
 * it into messages and compares the records with the input. Loops inside a test clear the records
 * themselves, since the handler just adds to them.
 */
#include "net/ws_frame_reassembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "tests/peers/game_server.h"

namespace Mox::Dravel {
namespace {

using peers::GameServer;

// Keeps the values of one delivery, because the reassembler reuses its message object for the next
// frame with the same id.
struct Frame {
  std::uint32_t protoId;
  std::uint32_t cseq;
  ProtoPayload payload;
};

class WsFrameReassemblerTest : public ::testing::Test {
 protected:
  WsFrameReassembler::Outcome Append(const std::vector<std::uint8_t>& bytes) {
    return reassembler.Append(bytes, [this](ProtoDynamic& message) {
      frames.push_back({message.protoId(), message.cseq(), message.buffer()});
      // The count is at least 1 after the push, so the default stopAfter of 0 never matches and
      // the handler goes on.
      return frames.size() != stopAfter;
    });
  }

  // The pattern repeats after 251 bytes, not after a power of two, so a payload shifted by 256
  // bytes would not match.
  static std::vector<std::uint8_t> Payload(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> payload(size);
    for (std::size_t i = 0; i < size; ++i) payload[i] = std::uint8_t(seed + i % 251);
    return payload;
  }
  static void Join(std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& more) {
    stream.insert(stream.end(), more.begin(), more.end());
  }

  engine::LogCapture log;
  WsFrameReassembler reassembler;
  std::vector<Frame> frames;
  std::size_t stopAfter = 0;
};

// With the 28-byte header this makes a frame of exactly 1048576 bytes, the largest length taken.
constexpr std::size_t kLargestPayload = 1048576 - 28;

// Messages larger than the buffer, and messages behind pending bytes near the buffer's end:
// each must be taken whole without writing past the buffer (the address sanitizer watches).
TEST_F(WsFrameReassemblerTest, MessagesThatDoNotFitBehindPendingBytesAreTakenWhole) {
  struct Case {
    std::string name;
    std::vector<std::size_t> payloads;  // frames, in order, in one stream
    std::vector<std::size_t> cuts;      // where the stream is cut into messages
  };
  // A 10-byte payload makes a 38-byte frame, so the cut at 38 + 100 leaves 100 bytes of the second
  // frame pending. The cut at 1048000 + 10 leaves 10 bytes of a header pending. The small frames
  // are 100 bytes each, so 50 cuts the first in half.
  const Case cases[] = {
      {"two largest frames in one message", {kLargestPayload, kLargestPayload}, {}},
      {"largest frames behind a pending head",
       {10, kLargestPayload, kLargestPayload, kLargestPayload},
       {38 + 100}},
      {"a largest frame that starts near the buffer's end",
       {1048000 - 28, kLargestPayload, 5},
       {1048000 + 10}},
      {"thousands of small frames", std::vector<std::size_t>(30000, 72), {50}},
  };
  for (const Case& test : cases) {
    frames.clear();
    reassembler.Reset();
    std::vector<std::uint8_t> stream;
    std::vector<std::vector<std::uint8_t>> payloads;
    for (std::size_t i = 0; i < test.payloads.size(); ++i) {
      payloads.push_back(Payload(test.payloads[i], std::uint8_t(i)));
      Join(stream,
           GameServer::Frame(std::uint32_t(i % 7), std::uint32_t(i), 0, 0, payloads.back()));
    }
    std::size_t from = 0;
    std::vector<std::size_t> cuts = test.cuts;
    cuts.push_back(stream.size());
    for (std::size_t cut : cuts) {
      const std::vector<std::uint8_t> message(stream.begin() + std::ptrdiff_t(from),
                                              stream.begin() + std::ptrdiff_t(cut));
      ASSERT_EQ(Append(message), WsFrameReassembler::Outcome::Consumed) << test.name;
      from = cut;
    }
    ASSERT_EQ(frames.size(), payloads.size()) << test.name;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ASSERT_EQ(frames[i].cseq, i) << test.name;
      ASSERT_EQ(frames[i].payload, payloads[i]) << test.name << " frame " << i;
    }
    EXPECT_EQ(reassembler.buffer().recvBytes, 0) << test.name;
  }
}

TEST_F(WsFrameReassemblerTest, FramesCutIntoMessagesOfAnySizeArriveOnceWhenComplete) {
  std::vector<std::uint8_t> stream;
  for (std::uint32_t id = 1; id <= 3; ++id) {
    Join(stream, GameServer::Frame(id, id, 0, 0, Payload(id * 13, std::uint8_t(id))));
  }
  Join(stream, GameServer::Frame(4, 4, 0, 0, {}));
  // The frames of 41, 54, 67 and 28 bytes make 190 in all. These sizes cut inside the header, at
  // its end, one byte past it and at the first frame's end; 1000 sends everything at once.
  for (std::size_t size : {1u, 3u, 4u, 27u, 28u, 29u, 41u, 1000u}) {
    frames.clear();
    std::vector<std::size_t> completedAt;
    for (std::size_t from = 0; from < stream.size(); from += size) {
      const std::size_t to = std::min(stream.size(), from + size);
      Append({stream.begin() + std::ptrdiff_t(from), stream.begin() + std::ptrdiff_t(to)});
      while (completedAt.size() < frames.size()) completedAt.push_back(to);
    }
    ASSERT_EQ(frames.size(), 4u) << size;
    std::size_t end = 0;
    for (std::uint32_t id = 1; id <= 4; ++id) {
      // With size 27, frame 1 ends at 41 and completes at 54, with the second message. Frame 4
      // ends at 190, which rounds up to 216 and is held to 190 by the min.
      end += 28 + (id == 4 ? 0 : id * 13);
      EXPECT_EQ(frames[id - 1].protoId, id) << size;
      // Handed over with the message that carried the frame's last byte, not before.
      EXPECT_EQ(completedAt[id - 1], std::min(stream.size(), (end + size - 1) / size * size))
          << size << " frame " << id;
    }
    EXPECT_EQ(frames[1].payload, Payload(26, 2));
    EXPECT_FALSE(frames[3].payload.has_value());
  }
}

TEST_F(WsFrameReassemblerTest, LengthsOutsideTheLimitsStopAfterTheFramesBeforeThem) {
  // One below the minimum of 28, one above the maximum, and the two extremes; the last would be -1
  // as a signed 32-bit number.
  for (std::uint32_t length : {0u, 27u, 1048577u, 0xFFFFFFFFu}) {
    frames.clear();
    std::vector<std::uint8_t> message = GameServer::Frame(1, 1, 0, 0, {'a'});
    Join(message, GameServer::HeaderClaiming(length, 9));
    Join(message, GameServer::Frame(2, 2, 0, 0, {'b'}));
    EXPECT_EQ(Append(message), WsFrameReassembler::Outcome::Invalid) << length;
    EXPECT_EQ(reassembler.invalidLength(), length);
    ASSERT_EQ(frames.size(), 1u) << length;
    EXPECT_EQ(frames[0].protoId, 1u);
    // The next connection starts on a clean buffer.
    EXPECT_EQ(reassembler.buffer().recvBytes, 0);
  }
}

TEST_F(WsFrameReassemblerTest, HandlerThatStopsDropsTheRestOfTheMessage) {
  std::vector<std::uint8_t> message;
  for (std::uint32_t id = 1; id <= 3; ++id) Join(message, GameServer::Frame(id, 0, 0, 0, {'x'}));
  stopAfter = 1;
  EXPECT_EQ(Append(message), WsFrameReassembler::Outcome::Stopped);
  EXPECT_EQ(frames.size(), 1u);
}

}  // namespace
}  // namespace Mox::Dravel

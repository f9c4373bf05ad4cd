// The game-server receive path: reassembly plus ring hand-over in memory next to a plain memcpy
// of the same bytes, a loopback round trip against the test peer, and the LZ4 payload transform
// next to a bare LZ4_decompress_safe of the same block.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/ratio_reporter.h"
#include "net/msg_recv_buffer.h"
#include "net/msg_recv_queue.h"
#include "net/msg_transform.h"
#include "net/network_manager.h"
#include "net/proto_dynamic.h"
#include "net/proto_writer.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "tests/peers/game_server.h"

namespace {

using namespace Mox::Dravel;

constexpr std::size_t kStreamBytes = 4 * 1024 * 1024;

// Frames of one payload size back to back, about kStreamBytes in all.
std::vector<std::uint8_t> FrameStream(std::size_t payloadSize) {
  ProtoWriter writer;
  std::vector<std::uint8_t> payload(payloadSize);
  // The pattern is the low byte of i * 31, so byte 8 is 248 and byte 9 is 23 (279 - 256). As 31 is
  // odd, the values repeat after 256 bytes and not sooner.
  for (std::size_t i = 0; i < payloadSize; ++i) payload[i] = std::uint8_t(i * 31);
  std::vector<std::uint8_t> stream;
  // The size is tested before a frame is added, so the stream ends on a whole frame and overshoots
  // kStreamBytes by less than one frame. Replaying it from the start therefore begins at a frame
  // boundary.
  for (std::uint32_t id = 0; stream.size() < kStreamBytes; ++id) {
    // The first argument cycles through 0 to 15 (frame 16 gets 0 again), while the third keeps
    // counting up.
    const auto frame = writer.write(id % 16, 0, id, 0, 0, payload);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

// What the session's receive completions and the main thread do with the stream, minus the
// socket: copy in per receive, parse each frame into its cached object, push, pop, dispose.
void BM_ReassembleAndHandOver(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = FrameStream(std::size_t(state.range(0)));
  auto buffer = std::make_unique<MsgRecvBuffer>();
  auto queue = std::make_unique<MsgRecvQueue>();
  // Buffer, queue and cache outlive the iterations, so a message object is allocated the first
  // time its id turns up and reused from then on.
  std::unordered_map<std::uint32_t, std::shared_ptr<ProtoDynamic>> cache;
  for (auto _ : state) {
    std::size_t at = 0;
    while (at < stream.size()) {
      std::span<std::uint8_t> space = buffer->ReceiveSpace();
      // One simulated receive is limited by the free space, by what is left of the stream and by
      // 64 KiB, whichever is smallest. The loop needs a count above zero to move on.
      const std::size_t count = std::min({space.size(), stream.size() - at, std::size_t{65536}});
      std::memcpy(space.data(), stream.data() + at, count);
      at += count;
      // The bytes must be in place before they are committed, because PeekFrame then examines
      // them.
      buffer->Commit(std::int32_t(count));
      // A receive may complete several frames or none. With 16384-byte payloads, 65536 new bytes
      // hold fewer than four whole frames, since the headers come on top.
      while (buffer->PeekFrame() == MsgRecvBuffer::FrameState::Complete) {
        const std::uint8_t* frame = buffer->data() + buffer->startPos;
        // The id is the big-endian word at offset 4 of the frame: bytes 00 00 00 05 give 5.
        const std::uint32_t id = ReadBigEndian32(frame + 4);
        // This has to be a reference: a new id inserts a null pointer, and the assignment below
        // must fill the cache entry itself, not a copy.
        std::shared_ptr<ProtoDynamic>& message = cache[id];
        if (!message) message = std::make_shared<ProtoDynamic>();
        message->SetProtoId(id);
        // This must come before ConsumeFrame, since startPos and msgLength describe the current
        // frame until then.
        message->AcceptBuffer(buffer->data(), std::uint32_t(buffer->startPos),
                              std::uint32_t(buffer->msgLength));
        queue->Push(message);
        buffer->ConsumeFrame();
        // The pop follows its push on the same thread, so the figure covers the hand-over without
        // contention or a backlog.
        std::shared_ptr<ProtoDynamic> popped = queue->Pop();
        benchmark::DoNotOptimize(popped->buffer());
        popped->Dispose();
      }
      // Once PeekFrame stops reporting Complete, a frame may be left half received. If its
      // remainder has no room behind it, the buffer is moved before the next receive asks for
      // space.
      if (!buffer->PendingFrameFits()) buffer->_MoveBuffer();
    }
  }
  // Frame headers are counted as well as payloads. BM_Memcpy counts the same bytes, so the two
  // throughputs compare directly.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_ReassembleAndHandOver)->Arg(64)->Arg(16384);

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = FrameStream(std::size_t(state.range(0)));
  std::vector<std::uint8_t> target(stream.size());
  for (auto _ : state) {
    std::memcpy(target.data(), stream.data(), stream.size());
    // Nothing reads target, so without this barrier the compiler could drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(16384);

// One message to the echoing peer and back through the ring, per iteration.
void BM_LoopbackRoundTrip(benchmark::State& state) {
  // The connection's log lines are not what is measured.
  engine::Debug::SetSink([](engine::LogType, const std::string&) {});
  engine::Engine engine;
  peers::GameServer server;
  server.SetEcho(true);
  auto* manager = engine::GameObject::Create("PersistRoot")->AddComponent<NetworkManager>();
  bool connected = false;
  // The callback runs from a reference to a local flag, and Process is called until it has
  // reported status 1. Connecting thus stays outside the timed loop.
  manager->Connect("127.0.0.1", server.port(), [&](int status) { connected = status == 1; });
  while (!connected) manager->Process();
  int received = 0;
  manager->SetDataCallback([&](std::uint32_t, std::uint32_t, std::uint32_t, const ProtoPayload&,
                               std::uint32_t) { ++received; });
  std::vector<std::uint8_t> payload(64, 7);
  for (auto _ : state) {
    // The goal is fixed before sending: with 3 messages received so far, the iteration ends once
    // the count reaches 4. One message is in flight at a time, so this measures latency, not
    // throughput.
    const int expected = received + 1;
    manager->Send(20, &payload);
    while (received < expected) manager->Process();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()));
  manager->CloseSocket();
  engine::Debug::Reset();
}
// Wall time is used because part of a round trip can pass outside this thread's CPU time.
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();

// A payload of protobuf-like records: repeated field tags, small varying numbers, some text.
std::vector<std::uint8_t> RecordPayload() {
  std::vector<std::uint8_t> raw;
  for (std::uint32_t record = 0; raw.size() < 64 * 1024; ++record) {
    // A record is 11 bytes. Record 37 gives 08 25 10 03 1A 05 "item7", as 37 * 7 = 259 wraps to 3.
    // The loop stops at 5958 records, 65538 bytes.
    const std::uint8_t fields[] = {0x08,
                                   std::uint8_t(record % 100),
                                   0x10,
                                   std::uint8_t(record * 7 % 256),
                                   0x1A,
                                   5,
                                   'i',
                                   't',
                                   'e',
                                   'm',
                                   std::uint8_t('0' + record % 10)};
    raw.insert(raw.end(), std::begin(fields), std::end(fields));
  }
  return raw;
}

std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out(std::size_t(LZ4_compressBound(int(raw.size()))));
  // The inner call runs before the resize, so LZ4 sees the worst-case capacity; its return value,
  // the compressed length, then trims the vector.
  out.resize(std::size_t(LZ4_compress_default(reinterpret_cast<const char*>(raw.data()),
                                              reinterpret_cast<char*>(out.data()), int(raw.size()),
                                              int(out.size()))));
  return out;
}

void BM_Lz4PayloadTransform(benchmark::State& state) {
  const std::vector<std::uint8_t> compressed = Compressed(RecordPayload());
  ProtoWriter writer;
  const std::vector<std::uint8_t> frame = writer.write(5, 0, 0, 0, 1, compressed);
  ProtoDynamic message;
  for (auto _ : state) {
    // The message takes the frame afresh in each iteration because the transform works on the
    // message itself. The cost of AcceptBuffer is therefore part of the figure.
    message.AcceptBuffer(frame.data(), 0, std::uint32_t(frame.size()));
    MsgTransform::tryTransformMsg(message, 5);
    benchmark::DoNotOptimize(message.buffer()->data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
BENCHMARK(BM_Lz4PayloadTransform);

void BM_Lz4DecompressSafe(benchmark::State& state) {
  const std::vector<std::uint8_t> compressed = Compressed(RecordPayload());
  // The output buffer is allocated once, outside the timing, and its size is the limit
  // LZ4_decompress_safe may write up to.
  std::vector<char> out(MsgTransform::kFirstAttemptLength);
  for (auto _ : state) {
    const int size = LZ4_decompress_safe(reinterpret_cast<const char*>(compressed.data()),
                                         out.data(), int(compressed.size()), int(out.size()));
    benchmark::DoNotOptimize(size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
BENCHMARK(BM_Lz4DecompressSafe);

}  // namespace

// Names must match the registered ones exactly, argument suffix included, or the pair prints no
// ratio. The loopback benchmark has no reference and appears in the table alone.
int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_ReassembleAndHandOver/64", "BM_Memcpy/64"},
                               {"BM_ReassembleAndHandOver/16384", "BM_Memcpy/16384"},
                               {"BM_Lz4PayloadTransform", "BM_Lz4DecompressSafe"}});
}

/*
 * A loopback TCP server for tests that speaks the game's framed protocol. One thread runs the
 * io_context: it accepts clients, collects their bytes, cuts them into frames and may echo them.
 * Calls that touch the client socket are posted to that thread by RunOnServer and waited for,
 * while counters, flags and received frames are shared under a mutex. A newly accepted connection
 * replaces the client that sends go to.
 */
#include "tests/peers/game_server.h"

#include <array>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include <lz4.h>

#include <boost/asio.hpp>

namespace peers {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Highest byte first: 300 in four bytes becomes 0, 0, 1, 44. Bits above the given width are
// dropped.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// The result has 32 bits, so an eight-byte field has to be read as two halves, as ParseGameFrames
// does for the user id.
std::uint32_t GetBigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Takes whole frames only and returns how many bytes they used; the caller keeps the rest until
// more arrive. With 70 bytes holding a frame of 30 and the start of one of 50, it adds one frame
// and returns 30.
std::size_t ParseGameFrames(std::span<const std::uint8_t> bytes, std::vector<GameFrame>& frames) {
  std::size_t at = 0;
  while (bytes.size() - at >= 28) {
    const std::uint8_t* head = bytes.data() + at;
    const std::uint32_t length = GetBigEndian(head, 4);
    // The length includes the 28 header bytes. A smaller value must stop the loop, since a length
    // of 0 would never move it forward.
    if (length < 28 || bytes.size() - at < length) break;
    GameFrame frame;
    frame.length = length;
    frame.proto = GetBigEndian(head + 4, 4);
    frame.userId = static_cast<std::int64_t>((std::uint64_t{GetBigEndian(head + 8, 4)} << 32) |
                                             GetBigEndian(head + 12, 4));
    frame.cseq = GetBigEndian(head + 16, 4);
    frame.sseq = GetBigEndian(head + 20, 4);
    frame.flag = GetBigEndian(head + 24, 4);
    frame.payload.assign(head + 28, head + length);
    frames.push_back(std::move(frame));
    at += length;
  }
  return at;
}

// Handlers reach the state by plain pointer: the state outlives the server thread, and handlers
// left in the context when it stops are destroyed with it.
struct GameServer::State {
  // Declared first because the acceptor is built on it and has to be destroyed before it.
  asio::io_context context;
  // Port 0 lets the system choose a free port, which port() reports afterwards.
  tcp::acceptor acceptor{context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::thread thread;

  // Covers the counters, flags and received frames used by both the server thread and the test. It
  // is not held during a socket write.
  mutable std::mutex mutex;
  std::shared_ptr<tcp::socket> client;
  int accepted = 0;
  int closed = 0;
  bool echo = false;
  bool reading = true;
  std::vector<GameFrame> received;

  // Handles one connection and then waits for the next; closing the acceptor ends the chain
  // through the error branch.
  void Accept() {
    acceptor.async_accept([self = this](boost::system::error_code error, tcp::socket socket) {
      if (error) return;
      auto connection = std::make_shared<tcp::socket>(std::move(socket));
      connection->set_option(tcp::no_delay(true));
      bool read = true;
      {
        std::lock_guard lock(self->mutex);
        self->client = connection;
        ++self->accepted;
        // Looked at once per connection. If it is false, no read is ever started, so the client's
        // bytes stay in the socket and its close is not counted.
        read = self->reading;
      }
      if (read) self->Read(connection, std::make_shared<std::vector<std::uint8_t>>());
      self->Accept();
    });
  }

  // Reassembles the client's frames; a closed client is simply let go.
  void Read(std::shared_ptr<tcp::socket> connection,
            std::shared_ptr<std::vector<std::uint8_t>> pending) {
    // The handler shares ownership of this buffer, which has to live until the read completes.
    auto chunk = std::make_shared<std::array<std::uint8_t, 65536>>();
    connection->async_read_some(
        asio::buffer(*chunk),
        [self = this, connection, pending, chunk](boost::system::error_code error, std::size_t n) {
          // The peer's end of stream and a close made by Reset both end the read here, so both add
          // to closed.
          if (error) {
            boost::system::error_code ignored;
            connection->close(ignored);
            std::lock_guard lock(self->mutex);
            ++self->closed;
            return;
          }
          pending->insert(pending->end(), chunk->begin(), chunk->begin() + std::ptrdiff_t(n));
          self->TakeFrames(*connection, *pending);
          self->Read(connection, pending);
        });
  }

  void TakeFrames(tcp::socket& connection, std::vector<std::uint8_t>& pending) {
    std::vector<GameFrame> frames;
    const std::size_t taken = ParseGameFrames(pending, frames);
    // Start of the current frame within pending. Frames lie back to back, so adding each length
    // finds the exact bytes to echo, and pending may be erased only after the loop.
    std::size_t at = 0;
    for (GameFrame& frame : frames) {
      const std::uint32_t length = frame.length;
      bool sendBack = false;
      {
        std::lock_guard lock(mutex);
        received.push_back(std::move(frame));
        sendBack = echo;
      }
      boost::system::error_code ignored;
      if (sendBack) asio::write(connection, asio::buffer(pending.data() + at, length), ignored);
      at += length;
    }
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(taken));
  }

  // Runs the action on the server's thread and waits for it.
  template <class Action>
  void RunOnServer(Action action) {
    // The action may refer to the caller's locals, because the caller waits here until it has run.
    // Never call this from the server thread: it would wait for work that only it can do.
    std::promise<void> done;
    asio::post(context, [&] {
      action();
      done.set_value();
    });
    done.get_future().wait();
  }
};

GameServer::GameServer() : state_(std::make_unique<State>()) {
  // Queued before the thread starts, since run() returns at once when the context has no work.
  state_->Accept();
  state_->thread = std::thread([state = state_.get()] { state->context.run(); });
}

GameServer::~GameServer() {
  // The sockets are closed on the thread that uses them. After the join no handler runs, and the
  // state can be destroyed.
  asio::post(state_->context, [state = state_.get()] {
    boost::system::error_code ignored;
    state->acceptor.close(ignored);
    if (state->client) state->client->close(ignored);
    state->context.stop();
  });
  state_->thread.join();
}

unsigned short GameServer::port() const {
  return state_->acceptor.local_endpoint().port();
}

int GameServer::acceptedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->accepted;
}

int GameServer::closedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

bool GameServer::hasClient() const {
  std::lock_guard lock(state_->mutex);
  return state_->client != nullptr;
}

// Builds a frame with user id 0. The length counts the body as sent, after compression: a plain
// payload of 3 bytes gives 31.
std::vector<std::uint8_t> GameServer::Frame(std::uint32_t proto, std::uint32_t cseq,
                                            std::uint32_t sseq, std::uint32_t flag,
                                            const std::vector<std::uint8_t>& payload,
                                            bool compress) {
  std::vector<std::uint8_t> body = payload;
  if (compress) {
    // Sized for the worst case that LZ4 can produce, then cut to the real size; bit 1 of the flag
    // marks the body as compressed.
    body.resize(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(payload.size()))));
    const int size = LZ4_compress_default(
        reinterpret_cast<const char*>(payload.data()), reinterpret_cast<char*>(body.data()),
        static_cast<int>(payload.size()), static_cast<int>(body.size()));
    body.resize(static_cast<std::size_t>(size));
    flag |= 1;
  }
  std::vector<std::uint8_t> frame;
  PutBigEndian(frame, 28 + body.size(), 4);
  PutBigEndian(frame, proto, 4);
  PutBigEndian(frame, 0, 8);
  PutBigEndian(frame, cseq, 4);
  PutBigEndian(frame, sseq, 4);
  PutBigEndian(frame, flag, 4);
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

// Only a header, zero-filled to 28 bytes, whose length field may promise a body that is never
// sent.
std::vector<std::uint8_t> GameServer::HeaderClaiming(std::uint32_t length, std::uint32_t proto) {
  std::vector<std::uint8_t> header;
  PutBigEndian(header, length, 4);
  PutBigEndian(header, proto, 4);
  header.resize(28, 0);
  return header;
}

// Writes the bytes in pieces that end at the cuts, given in ascending order. For 10 bytes and cuts
// 4, 4, 12 it writes 4 bytes, skips the other two cuts and writes the last 6.
void GameServer::Send(const std::vector<std::uint8_t>& bytes,
                      const std::vector<std::size_t>& cuts) {
  state_->RunOnServer([&] {
    if (!state_->client) return;
    std::size_t from = 0;
    boost::system::error_code error;
    for (std::size_t cut : cuts) {
      if (cut <= from || cut >= bytes.size()) continue;
      asio::write(*state_->client, asio::buffer(bytes.data() + from, cut - from), error);
      from = cut;
    }
    asio::write(*state_->client, asio::buffer(bytes.data() + from, bytes.size() - from), error);
  });
}

void GameServer::SendInBackground(std::vector<std::uint8_t> bytes) {
  auto owned = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  state_->RunOnServer([&] {
    if (!state_->client) return;
    // Only the start of the write is waited for. The handler keeps the bytes and the socket alive
    // until it ends, so a client that does not read cannot block the test.
    asio::async_write(*state_->client, asio::buffer(*owned),
                      [client = state_->client, owned](boost::system::error_code, std::size_t) {});
  });
}

void GameServer::Close() {
  state_->RunOnServer([&] {
    boost::system::error_code ignored;
    // Ends only the sending side: the client sees the end of the stream, while the server can
    // still read from it.
    if (state_->client) state_->client->shutdown(tcp::socket::shutdown_send, ignored);
  });
}

void GameServer::Reset() {
  state_->RunOnServer([&] {
    if (!state_->client) return;
    boost::system::error_code ignored;
    // A zero linger turns the close into a reset.
    state_->client->set_option(asio::socket_base::linger(true, 0), ignored);
    state_->client->close(ignored);
    // Lets hasClient turn false and makes later sends do nothing.
    state_->client.reset();
  });
}

void GameServer::SetEcho(bool echo) {
  std::lock_guard lock(state_->mutex);
  state_->echo = echo;
}

// Affects connections accepted from now on; a read loop already running goes on.
void GameServer::SetReading(bool reading) {
  std::lock_guard lock(state_->mutex);
  state_->reading = reading;
}

std::vector<GameFrame> GameServer::Received() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

std::size_t GameServer::ReceivedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->received.size();
}

// Undoes the XOR on a copy of the payload when flag bit 2 is set. The flag's top byte selects the
// key and the next one gives an offset: 0x01050002 means key 1, offset 5. With cseq 3 and a key of
// 6 bytes, the first byte uses key index 8 % 6 = 2.
std::vector<std::uint8_t> GameServer::Descramble(
    const GameFrame& frame, const std::vector<std::vector<std::uint8_t>>& keys) {
  std::vector<std::uint8_t> payload = frame.payload;
  if ((frame.flag & 2) == 0 || payload.empty()) return payload;
  // An index beyond the given keys throws std::out_of_range.
  const std::vector<std::uint8_t>& key = keys.at(frame.flag >> 24);
  const std::uint64_t offset = (frame.flag >> 16) & 0xFF;
  // Bytes past the key's length are left as they came. An empty key gives a count of 0, so the
  // modulo below is never reached with zero.
  const std::size_t count = std::min(key.size(), payload.size());
  for (std::size_t i = 0; i < count; ++i) {
    payload[i] ^= key[(offset + frame.cseq + i) % key.size()];
  }
  return payload;
}

}  // namespace peers

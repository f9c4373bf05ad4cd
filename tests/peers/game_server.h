#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace peers {

// One frame as the game server received it, the payload as it came (still scrambled).
struct GameFrame {
  std::uint32_t length = 0;
  std::uint32_t proto = 0;
  std::int64_t userId = 0;
  std::uint32_t cseq = 0;
  std::uint32_t sseq = 0;
  std::uint32_t flag = 0;
  std::vector<std::uint8_t> payload;
};

// The whole frames at the front of the bytes, appended to frames; answers how many bytes they
// took. Any thread.
std::size_t ParseGameFrames(std::span<const std::uint8_t> bytes, std::vector<GameFrame>& frames);

// A loopback game server for tests: listens on 127.0.0.1 at an ephemeral port, on its own
// thread, talks to the latest accepted client, records every frame it receives, and sends
// frames, raw bytes, closes and resets on request. Any thread may call it; the sending calls
// return once the bytes are written.
class GameServer {
 public:
  GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;
  ~GameServer();

  unsigned short port() const;
  int acceptedCount() const;
  bool hasClient() const;
  // Connections whose client closed them (or that failed while read).
  int closedCount() const;

  // A whole frame; with compress the payload becomes one LZ4 block and flag bit 0 is set.
  static std::vector<std::uint8_t> Frame(std::uint32_t proto, std::uint32_t cseq,
                                         std::uint32_t sseq, std::uint32_t flag,
                                         const std::vector<std::uint8_t>& payload,
                                         bool compress = false);
  // A header that claims any length, without a payload.
  static std::vector<std::uint8_t> HeaderClaiming(std::uint32_t length, std::uint32_t proto);

  // Writes the bytes to the current client in one write per piece, cut at the given offsets.
  void Send(const std::vector<std::uint8_t>& bytes, const std::vector<std::size_t>& cuts = {});
  // Starts writing the bytes to the current client and returns at once: a client that reads
  // slowly holds the write back, not the caller. Send nothing else until the client has it all.
  void SendInBackground(std::vector<std::uint8_t> bytes);
  // FIN: the server stops sending; RST: the connection is aborted.
  void Close();
  void Reset();

  // With echo on, every received frame goes straight back to its sender.
  void SetEcho(bool echo);
  // With reading off, clients accepted from then on are never read: what they send piles up in
  // the socket buffers until the client's writes stall.
  void SetReading(bool reading);

  std::vector<GameFrame> Received() const;
  std::size_t ReceivedCount() const;
  // The payload before the client scrambled it, from the frame's flag and the key table.
  static std::vector<std::uint8_t> Descramble(const GameFrame& frame,
                                              const std::vector<std::vector<std::uint8_t>>& keys);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace peers

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/mono_singleton.h"
#include "net/e_connection_state.h"
#include "net/proto_dynamic.h"
#include "net/proto_writer.h"
#include "net/tcp_session.h"
#include "net/ws_frame_reassembler.h"

namespace engine {
class TextAsset;
}

namespace websocket {
class EventWebSocket;
struct CloseStatus;
struct Message;
struct WebSocketError;
}  // namespace websocket

namespace Mox::Dravel {

// The client's one game-server connection, as scripts use it, over TCP or, for "ws://" and
// "wss://" hosts, over a WebSocket: frames and sends payloads, and once per frame hands queued
// statuses, then received TCP messages, to the scripts' callbacks; WebSocket messages are handed
// over as the client's per-frame step raises them. Main thread only; the session's completion
// threads reach it through _OnStatusChange.
class NetworkManager : public MonoSingleton<NetworkManager> {
 public:
  static constexpr std::string_view kTypeName = "NetworkManager";
  static constexpr std::uint32_t kScrambleSwitchProto = 10101;
  static constexpr std::uint32_t kScrambledFlag = 2;
  static constexpr std::size_t kKeyCountOffset = 66;
  // Several frames may share one WebSocket message; the reassembler takes any size.
  static constexpr std::size_t kMaxWebSocketMessage = 16 * 1024 * 1024;

  using ConnectCallback = std::function<void(int status)>;
  using DataCallback =
      std::function<void(std::uint32_t protoId, std::uint32_t cseq, std::uint32_t sseq,
                         const ProtoPayload& payload, std::uint32_t flag)>;

  NetworkManager();
  ~NetworkManager() override;

  void Connect(const std::string& host, int port, ConnectCallback callback);
  bool Reconnect();
  // Raises std::invalid_argument without a payload, std::logic_error when scrambling is on and
  // there is no key; a scrambled payload is changed in place.
  std::uint32_t Send(std::uint32_t msgId, std::vector<std::uint8_t>* data);
  int Process();
  void SetDataCallback(DataCallback callback) { _netDataCallback = std::move(callback); }
  void CloseSocket();
  void Reset();
  bool isConnected() const;

  // Raises std::invalid_argument for a damaged table; the table in use stays then.
  void initProtoxs(const engine::TextAsset* asset);
  static void UpdateSpecialProtoId(std::uint32_t loginProto, std::uint32_t createProto,
                                   std::uint32_t pingProto);
  void ResetCSeq(std::uint32_t cseq);
  std::uint32_t cseq() const { return _cseq; }
  std::int64_t userId() const { return _userId; }
  void SetUserId(std::int64_t userId) { _userId = userId; }

  bool openDecompress = true;
  bool supportDecompress = true;

 private:
  void _OnStatusChange(EConnectionState status);
  void _ProcesStatusChange();
  void _OnReceiveMsg(ProtoDynamic& message);
  std::uint32_t NextCSeq(std::uint32_t msgId);
  std::uint32_t Scramble(std::uint32_t msgId, std::uint32_t cseq, std::vector<std::uint8_t>& data);

  void ConnectWebSocket(const std::string& host, int port);
  // The WebSocket's handlers act only for the current WebSocket.
  void onWSOpen(websocket::EventWebSocket& sender);
  void onWSClose(websocket::EventWebSocket& sender, const websocket::CloseStatus& status);
  void onWSError(websocket::EventWebSocket& sender, const websocket::WebSocketError& error);
  void onWSMsg(websocket::EventWebSocket& sender, const websocket::Message& message);
  void onReceiveBytes(std::span<const std::uint8_t> bytes);
  void _clearCallback();
  void DropWebSocket();

  static inline std::uint32_t s_LOGIN_PROTO = 0;
  static inline std::uint32_t s_CREATE_PROTO = 0;
  static inline std::uint32_t s_PING_PROTO = 0;

  std::shared_ptr<TcpSession> _session;
  std::unique_ptr<websocket::EventWebSocket> _webSocket;
  // Raised whenever the WebSocket goes: a hand-over that closed or replaced the connection
  // stops the rest of that message.
  std::uint64_t _webSocketGeneration = 0;
  WsFrameReassembler _msgBuffer;
  ProtoWriter _protoWriter;
  std::string _lastHost;
  int _lastPort = 0;
  ConnectCallback _connectCallback;
  DataCallback _netDataCallback;

  std::uint32_t _cseq = 0;
  std::uint32_t _receiveSSeq = 0;
  bool _enableOr = false;
  std::vector<std::vector<std::uint8_t>> _protoxs;
  static constexpr std::array<std::uint32_t, 4> _ignoreProtos{10100, 10104, 10107, 10109};
  std::int64_t _userId = 0;

  // Appends (session threads) and the hand-over (main thread) share this lock.
  std::mutex _statusLock;
  std::vector<EConnectionState> _readStatusList;
  std::vector<EConnectionState> _writeStatusList;
};

}  // namespace Mox::Dravel

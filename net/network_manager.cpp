/*
 * Runs the game-server connection over a TCP session or a WebSocket and passes statuses and
 * messages to callbacks. Send numbers, scrambles and frames a body for whichever transport exists.
 * TCP messages wait in the session until Process drains them, whereas WebSocket messages go to
 * _OnReceiveMsg straight from the socket's event. Statuses of both are queued under _statusLock
 * and delivered by Process, so it has to be called regularly. Once scrambling is on, initProtoxs
 * must have loaded the keys before a non-empty body is sent, unless its id is on the ignore list.
 */
#include "net/network_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "net/msg_transform.h"
#include "net/ws_url.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/text_asset.h"
#include "platform/websocket/event_websocket.h"

namespace Mox::Dravel {

using engine::Debug;
using engine::LogType;

// Out of line: the WebSocket client is complete only here.
NetworkManager::NetworkManager() = default;

NetworkManager::~NetworkManager() {
  // Completions may outlive the manager; they must not report into it.
  if (_session) _session->CancelStatusCallBack();
  CloseSocket();
}

void NetworkManager::Connect(const std::string& host, int port, ConnectCallback callback) {
  CloseSocket();
  _lastHost = host;
  _connectCallback = std::move(callback);
  _lastPort = port;
  try {
    if (host.starts_with("ws://") || host.starts_with("wss://")) {
      ConnectWebSocket(host, port);
      return;
    }
    _session = TcpSession::Create();
    _session->Connect(host, port, [this](EConnectionState status) { _OnStatusChange(status); });
  } catch (const std::exception& error) {
    Debug::LogFormat(LogType::Error, "EXCEPTION: NetworkManager.Connect: {0}", error.what());
  }
}

void NetworkManager::ConnectWebSocket(const std::string& host, int port) {
  const std::string url = GameServerWebSocketUrl(host, port);
  Debug::LogFormat(LogType::Log, "Connect: url = {0}", url);
  websocket::WebSocketOptions options;
  options.maxMessageSize = kMaxWebSocketMessage;
  _webSocket = std::make_unique<websocket::EventWebSocket>(url, options);
  _webSocket->OnOpen = [this](websocket::EventWebSocket& sender) { onWSOpen(sender); };
  _webSocket->OnClose = [this](websocket::EventWebSocket& sender,
                               const websocket::CloseStatus& status) { onWSClose(sender, status); };
  _webSocket->OnError = [this](websocket::EventWebSocket& sender,
                               const websocket::WebSocketError& error) {
    onWSError(sender, error);
  };
  _webSocket->OnMessage = [this](websocket::EventWebSocket& sender,
                                 const websocket::Message& message) { onWSMsg(sender, message); };
  // Last, so that no event can arrive before its handler is set.
  _webSocket->Connect();
}

// Returns false when no host and port are known. An existing session is reused; otherwise, as for
// a WebSocket, Connect runs again with the stored values, and the callback, passed by value,
// survives being stored over itself.
bool NetworkManager::Reconnect() {
  if (_lastHost.empty() || _lastPort == 0) return false;
  if (_session) {
    _session->Connect(_lastHost, _lastPort,
                      [this](EConnectionState status) { _OnStatusChange(status); });
  } else {
    Connect(_lastHost, _lastPort, _connectCallback);
  }
  return true;
}

std::uint32_t NetworkManager::Send(std::uint32_t msgId, std::vector<std::uint8_t>* data) {
  if (data == nullptr) throw std::invalid_argument("NetworkManager.Send: data is null");
  const std::uint32_t cseq = NextCSeq(msgId);
  // Changes the body in place and returns the flag that describes the change, so it must run
  // before the frame is written.
  const std::uint32_t flag = Scramble(msgId, cseq, *data);
  std::vector<std::uint8_t> frame =
      _protoWriter.write(msgId, _userId, cseq, _receiveSSeq, flag, *data);
  if (_session) {
    _session->SendProto(std::move(frame));
  } else if (_webSocket && !_webSocket->Send(std::move(frame))) {
    Debug::LogFormat(LogType::Warning, "NetworkManager.Send: WebSocket not open, proto {0} dropped",
                     msgId);
  }
  return cseq;
}

// With _cseq at 7, an ordinary message takes 8 and stores it, and a ping repeats 7. A login also
// repeats 7 once a server sequence number has been received, while a create message carries 1 and
// leaves the counter alone.
std::uint32_t NetworkManager::NextCSeq(std::uint32_t msgId) {
  if (msgId == s_LOGIN_PROTO && _receiveSSeq != 0) return _cseq;
  if (msgId == s_CREATE_PROTO) return 1;
  if (msgId == s_PING_PROTO) return _cseq;
  return ++_cseq;
}

std::uint32_t NetworkManager::Scramble(std::uint32_t msgId, std::uint32_t cseq,
                                       std::vector<std::uint8_t>& data) {
  if (!_enableOr || std::ranges::find(_ignoreProtos, msgId) != _ignoreProtos.end()) return 0;
  if (data.empty()) return kScrambledFlag;
  if (_protoxs.empty()) throw std::logic_error("NetworkManager.Send: no scrambling key loaded");
  const double r1 = engine::Random::value();
  const double r2 = engine::Random::value();
  // N - 1 and L - 1, not N and L: the last key and offset come only with a draw of exactly 1.
  const auto keyIndex = static_cast<std::uint64_t>(std::floor(r1 * double(_protoxs.size() - 1)));
  const std::vector<std::uint8_t>& key = _protoxs[keyIndex];
  const std::uint64_t keyLength = key.size();
  const auto keyOffset = static_cast<std::uint64_t>(std::floor(r2 * double(keyLength - 1)));
  // 64 bits: offset + cseq + i must not wrap before the modulo.
  const std::uint64_t count = std::min<std::uint64_t>(keyLength, data.size());
  // With a 5-byte key, offset 3 and cseq 4, the first byte uses key byte 2, the next ones 3, 4, 0
  // and 1. Only as many bytes as the key is long are changed.
  for (std::uint64_t i = 0; i < count; ++i) data[i] ^= key[(keyOffset + cseq + i) % keyLength];
  // Key 2 at offset 3 gives 0x02030000 combined with kScrambledFlag. Both numbers fit their 8 bits
  // because initProtoxs reads the key count and each key length from single bytes.
  return static_cast<std::uint32_t>((keyIndex << 24) | (keyOffset << 16) | kScrambledFlag);
}

int NetworkManager::Process() {
  _ProcesStatusChange();
  // No early return on a lost connection: frames received just before the server closed are
  // still in the ring and belong to the scripts.
  int count = 0;
  // Tested again for every message, as a callback may close the session or open another.
  while (_session) {
    std::shared_ptr<ProtoDynamic> message = _session->GetMsg();
    if (!message) break;
    try {
      _OnReceiveMsg(*message);
    } catch (const std::exception& error) {
      Debug::LogFormat(LogType::Error, "EXCEPTION: NetworkManager.Process: {0}", error.what());
    }
    message->Dispose();
    ++count;
  }
  // The receive worker pauses at a full ring; now that messages were popped it can go on.
  if (count > 0 && _session) _session->ResumeReceive();
  return count;
}

void NetworkManager::_ProcesStatusChange() {
  std::vector<EConnectionState> batch;
  {
    std::lock_guard lock(_statusLock);
    // Appending keeps arrival order when statuses are still queued from before.
    if (_readStatusList.empty()) {
      std::swap(_readStatusList, _writeStatusList);
    } else {
      _readStatusList.insert(_readStatusList.end(), _writeStatusList.begin(),
                             _writeStatusList.end());
      _writeStatusList.clear();
    }
    // Without a callback the statuses stay queued for a later one.
    if (_readStatusList.empty() || !_connectCallback) return;
    batch.swap(_readStatusList);
  }
  for (EConnectionState status : batch) {
    // Read anew for each status and called through a copy: the callback may replace or clear
    // itself (Connect, Reset) while it runs.
    const ConnectCallback callback = _connectCallback;
    if (callback) callback(static_cast<int>(status));
  }
}

void NetworkManager::_OnReceiveMsg(ProtoDynamic& message) {
  // Does not go back: after 9, a message with 7 leaves 9, which Send puts into the frames it
  // builds.
  _receiveSSeq = std::max(_receiveSSeq, message.sseq());
  // Applied before the callback, so a Send from inside it already follows the new setting.
  if (message.protoId() == kScrambleSwitchProto) {
    _enableOr = (message.flag() & kScrambledFlag) != 0;
  }
  if (openDecompress && supportDecompress) {
    try {
      MsgTransform::tryTransformMsg(message, message.protoId());
    } catch (const std::exception& error) {
      Debug::LogFormat(LogType::Warning,
                       "WARN: NetworkManager._OnReceiveMsg: transform failed for proto {0}: {1}",
                       message.protoId(), error.what());
    }
  }
  // A copy: the callback may replace or clear itself while it runs.
  const DataCallback callback = _netDataCallback;
  if (callback) {
    callback(message.protoId(), message.cseq(), message.sseq(), message.buffer(), message.flag());
  }
}

bool NetworkManager::isConnected() const {
  if (_session) return _session->isConnected();
  return _webSocket && _webSocket->readyState() == websocket::ReadyState::Open;
}

void NetworkManager::CloseSocket() {
  _msgBuffer.Reset();
  if (_session) {
    _session->CloseSocket();
    _session.reset();
  }
  DropWebSocket();
}

void NetworkManager::_clearCallback() {
  _webSocket->OnOpen = nullptr;
  _webSocket->OnClose = nullptr;
  _webSocket->OnError = nullptr;
  _webSocket->OnMessage = nullptr;
}

// Dropping the client starts its close; it raises nothing afterwards.
void NetworkManager::DropWebSocket() {
  if (!_webSocket) return;
  _clearCallback();
  _webSocket.reset();
  // Tells an onReceiveBytes still running further up the stack that its socket is gone.
  ++_webSocketGeneration;
}

void NetworkManager::onWSOpen(websocket::EventWebSocket& sender) {
  // A client that has since been replaced must not report for the present one.
  if (&sender != _webSocket.get()) return;
  _OnStatusChange(EConnectionState::ConnectSuccess);
}

void NetworkManager::onWSClose(websocket::EventWebSocket& sender, const websocket::CloseStatus&) {
  if (&sender != _webSocket.get()) return;
  Debug::LogWarning("NetManager.OnWSClosed");
  DropWebSocket();
  _OnStatusChange(EConnectionState::Disconnected);
}

void NetworkManager::onWSError(websocket::EventWebSocket& sender,
                               const websocket::WebSocketError& error) {
  if (&sender != _webSocket.get()) return;
  Debug::LogFormat(LogType::Warning, "NetManager.OnWSError: {0}", error.message);
  DropWebSocket();
  _OnStatusChange(EConnectionState::ConnectError);
}

void NetworkManager::onWSMsg(websocket::EventWebSocket& sender, const websocket::Message& message) {
  if (&sender != _webSocket.get()) return;
  onReceiveBytes(message.bytes);
}

void NetworkManager::onReceiveBytes(std::span<const std::uint8_t> bytes) {
  // A callback may close or replace the socket in mid-delivery. The generation then no longer
  // matches, and the handler returns false to end the delivery of the old socket's bytes.
  const std::uint64_t generation = _webSocketGeneration;
  const WsFrameReassembler::Outcome outcome =
      _msgBuffer.Append(bytes, [this, generation](ProtoDynamic& message) {
        try {
          _OnReceiveMsg(message);
        } catch (const std::exception& error) {
          Debug::LogFormat(LogType::Error, "EXCEPTION: NetworkManager.onReceiveBytes: {0}",
                           error.what());
        }
        return generation == _webSocketGeneration;
      });
  if (outcome != WsFrameReassembler::Outcome::Invalid) return;
  // Before CloseSocket, which resets the buffer that holds the length.
  Debug::LogFormat(LogType::Warning, "TcpSession.ReceiveCallback: Invalid message, msgLength = {0}",
                   _msgBuffer.invalidLength());
  CloseSocket();
  _OnStatusChange(EConnectionState::DataInvalid);
}

// Cancels the session's reports before closing and clears the queues after it, so that statuses of
// the old connection are not delivered later. Host, port, keys and the data callback are kept.
void NetworkManager::Reset() {
  if (_session) _session->CancelStatusCallBack();
  CloseSocket();
  ResetCSeq(0);
  {
    std::lock_guard lock(_statusLock);
    _readStatusList.clear();
    _writeStatusList.clear();
  }
  _connectCallback = nullptr;
}

void NetworkManager::_OnStatusChange(EConnectionState status) {
  {
    std::lock_guard lock(_statusLock);
    _writeStatusList.push_back(status);
  }
  // Logged once queued: whoever sees the line can count on the status being there.
  Debug::LogFormat(LogType::Log, "_OnStatusChange:status = {0}", ConnectionStateName(status));
}

// The table is a count byte at kKeyCountOffset, then for each key a length byte and the key
// itself: 02 03 aa bb cc 01 dd holds keys of 3 and 1 bytes.
void NetworkManager::initProtoxs(const engine::TextAsset* asset) {
  if (asset == nullptr) throw std::invalid_argument("initProtoxs: no asset");
  const std::span<const std::uint8_t> bytes = asset->bytes();
  if (bytes.size() <= kKeyCountOffset) {
    throw std::invalid_argument("initProtoxs: the key table is too short");
  }
  // Built aside and swapped in only when whole: a damaged table never replaces a good one.
  std::vector<std::vector<std::uint8_t>> table(bytes[kKeyCountOffset]);
  std::size_t offset = kKeyCountOffset + 1;
  for (std::vector<std::uint8_t>& key : table) {
    if (offset >= bytes.size()) throw std::invalid_argument("initProtoxs: key length missing");
    const std::size_t length = bytes[offset++];
    // Scramble takes a remainder by the key length, so no key may be empty.
    if (length == 0) throw std::invalid_argument("initProtoxs: empty key");
    if (bytes.size() - offset < length) throw std::invalid_argument("initProtoxs: key cut short");
    key.assign(bytes.begin() + std::ptrdiff_t(offset),
               bytes.begin() + std::ptrdiff_t(offset + length));
    offset += length;
  }
  _protoxs = std::move(table);
}

void NetworkManager::UpdateSpecialProtoId(std::uint32_t loginProto, std::uint32_t createProto,
                                          std::uint32_t pingProto) {
  s_LOGIN_PROTO = loginProto;
  s_CREATE_PROTO = createProto;
  s_PING_PROTO = pingProto;
}

// The next ordinary message carries one more than this: after ResetCSeq(0) it is 1.
void NetworkManager::ResetCSeq(std::uint32_t cseq) {
  Debug::LogFormat(LogType::Log, "[ResetCSeq] reset cseq from {0} to {1}", _cseq, cseq);
  _cseq = cseq;
}

}  // namespace Mox::Dravel

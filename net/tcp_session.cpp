/*
 * Runs one TCP connection as a chain of asynchronous steps: resolve, connect, then a receive that
 * is started again after its bytes are parsed, while sends pass through a queue with one write in
 * flight. Received bytes gather in _msgBuffer, are cut into frames and wait in _msgQueue to be
 * popped. Each completion carries the generation it was started under and drops out, under _lock,
 * if a close or new Connect has raised the counter. A full ring breaks the receive chain until
 * ResumeReceive restarts it. Socket errors are reported through _UpdateStatus; CloseSocket itself
 * reports nothing.
 */
#include "net/tcp_session.h"

#include <exception>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "net/socket_io_pool.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

using engine::Debug;
using engine::LogType;

// The handlers call shared_from_this, which needs a shared_ptr owner. std::make_shared cannot
// reach the private constructor, hence the plain new.
std::shared_ptr<TcpSession> TcpSession::Create() {
  return std::shared_ptr<TcpSession>(new TcpSession());
}

void TcpSession::Connect(const std::string& host, int port, SocketStatusChange callback) {
  {
    std::lock_guard status(_statusLock);
    _statusCallback = std::move(callback);
  }
  // An empty host ends here with a log entry and no status; an existing connection stays open and
  // now reports to the new callback.
  if (host.empty()) {
    Debug::LogFormat(LogType::Error, "TcpSession.Connect: Host is wrong and port is {0}", port);
    return;
  }
  Debug::LogFormat(LogType::Log, "TcpSession.Connect: Begin to connect {0}:{1}", host, port);
  // CloseSocket takes _lock itself and the mutex is not recursive, so this must come before the
  // guard below.
  CloseSocket();
  try {
    std::lock_guard lock(_lock);
    boost::asio::io_context& context = SocketIoPool::Instance().context();
    // On a new session the close above raised the counter from 0 to 1 and this makes it 2, the
    // value the resolve handler captures.
    ++_generation;
    _socket = std::make_shared<tcp::socket>(context);
    _socket->open(tcp::v4());
    _resolver = std::make_unique<tcp::resolver>(context);
    _resolver->async_resolve(
        tcp::v4(), host, std::to_string(port),
        [self = shared_from_this(), generation = _generation](
            const boost::system::error_code& error, const tcp::resolver::results_type& found) {
          self->_OnResolved(generation, error, found);
        });
  } catch (const std::exception& error) {
    // Unwinding has already released _lock here, so this status is reported without it.
    Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.Connect: {0}", error.what());
    _UpdateStatus(EConnectionState::ConnectError);
  }
}

void TcpSession::_OnResolved(std::uint64_t generation, const boost::system::error_code& error,
                             const tcp::resolver::results_type& endpoints) {
  std::lock_guard lock(_lock);
  if (!IsCurrent(generation)) return;
  // A failed lookup takes the same path as a failed connect. The generation check there passes
  // again because _lock is held throughout.
  if (error) {
    _ConnectCallback(generation, error);
    return;
  }
  boost::asio::async_connect(*_socket, endpoints,
                             [self = shared_from_this(), socket = _socket, generation](
                                 const boost::system::error_code& failure, const tcp::endpoint&) {
                               // _ConnectCallback expects _lock to be held, so the handler takes
                               // it first.
                               std::lock_guard relock(self->_lock);
                               self->_ConnectCallback(generation, failure);
                             });
}

// Runs under _lock.
void TcpSession::_ConnectCallback(std::uint64_t generation,
                                  const boost::system::error_code& error) {
  Debug::Log("TcpSession _ConnectCallback");
  if (!IsCurrent(generation)) {
    Debug::Log("TcpSession _ConnectCallback not equal");
    return;
  }
  if (error) {
    Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.ConnectCallback: {0}",
                     error.message());
    // The unconnected socket stays in place, so a later send reports Disconnected, not
    // SocketIsNull.
    _UpdateStatus(EConnectionState::ConnectError);
    return;
  }
  // Set before _ReadData, which would otherwise report Disconnected and start no receive.
  _connected = true;
  _UpdateStatus(EConnectionState::ConnectSuccess);
  _ReadData();
}

void TcpSession::_ReadData() {
  if (!_socket) return;
  if (!_connected) {
    _UpdateStatus(EConnectionState::Disconnected);
    return;
  }
  // The read writes straight into _msgBuffer, a member, so the captured self keeps that memory
  // alive. The space must not be empty: a read of zero bytes would be taken for a disconnect.
  const std::span<std::uint8_t> space = _msgBuffer.ReceiveSpace();
  _socket->async_read_some(boost::asio::buffer(space.data(), space.size()),
                           [self = shared_from_this(), socket = _socket, generation = _generation](
                               const boost::system::error_code& error, std::size_t received) {
                             self->_ReceiveCallback(generation, error, received);
                           });
}

void TcpSession::_ReceiveCallback(std::uint64_t generation, const boost::system::error_code& error,
                                  std::size_t received) {
  std::lock_guard lock(_lock);
  if (!IsCurrent(generation)) {
    Debug::Log("TcpSession.ReceiveCallback: NOT Connected");
    return;
  }
  // The peer's orderly end only clears the flag. The socket and generation stay, so messages
  // already in the ring can still be popped.
  if (error == boost::asio::error::eof || (!error && received == 0)) {
    _connected = false;
    _UpdateStatus(EConnectionState::Disconnected);
    return;
  }
  if (error) {
    Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.ReceiveCallback: {0}",
                     error.message());
    CloseSocketLocked();
    _UpdateStatus(EConnectionState::ReceiveError);
    return;
  }
  _msgBuffer.Commit(static_cast<std::int32_t>(received));
  ContinueReceiving();
}

// Parses before it reads, because after a pause the buffer already holds a complete frame. At most
// one receive is started, and none after a pause, a close or an exception.
void TcpSession::ContinueReceiving() {
  try {
    if (!PushCompleteFrames()) return;
    // With a total size of 100, startPos 90 and msgLength 20, only 10 bytes remain from the
    // frame's start, so the pending bytes move to the front before the next read.
    if (!_msgBuffer.PendingFrameFits()) {
      Debug::LogFormat(LogType::Error,
                       "Debug Info: TcpSession.ReceiveCallback: Not enough buffer size: msgLength "
                       "{0} > (buffer total size {1} - buffer startPos {2})",
                       _msgBuffer.msgLength, MsgRecvBuffer::RecvBufferLength, _msgBuffer.startPos);
      _msgBuffer._MoveBuffer();
    }
    _ReadData();
  } catch (const std::exception& failure) {
    Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.ReceiveCallback: {0}",
                     failure.what());
    CloseSocketLocked();
    _UpdateStatus(EConnectionState::ReceiveError);
  }
}

bool TcpSession::PushCompleteFrames() {
  while (true) {
    const MsgRecvBuffer::FrameState state = _msgBuffer.PeekFrame();
    if (state == MsgRecvBuffer::FrameState::NeedMore) return true;
    if (state == MsgRecvBuffer::FrameState::Invalid) {
      // The length is logged before the close, which resets the buffer it is read from.
      Debug::LogFormat(LogType::Error,
                       "TcpSession.ReceiveCallback: Invalid message, msgLength = {0}",
                       _msgBuffer.LengthAtStart());
      CloseSocketLocked();
      _UpdateStatus(EConnectionState::DataInvalid);
      return false;
    }
    // A full ring keeps the frame here and stops receiving until Process frees slots: dropping
    // it would lose server data.
    if (_msgQueue.PauseIfFull()) {
      Debug::LogWarning("TcpSession.ReceiveCallback: receive ring full, waiting for Process");
      return false;
    }
    const std::uint8_t* frame = _msgBuffer.data() + _msgBuffer.startPos;
    // The id follows the four-byte length, most significant byte first: 00 00 03 E8 gives 1000.
    const std::uint32_t protoId = ReadBigEndian32(frame + 4);
    std::shared_ptr<ProtoDynamic> message = MessageFor(protoId);
    message->SetProtoId(protoId);
    message->AcceptBuffer(_msgBuffer.data(), static_cast<std::uint32_t>(_msgBuffer.startPos),
                          static_cast<std::uint32_t>(_msgBuffer.msgLength));
    // Cannot fail: this is the only producer and the ring was not full above.
    _msgQueue.Push(std::move(message));
    // Comes after AcceptBuffer, which still needs startPos and msgLength of this frame.
    _msgBuffer.ConsumeFrame();
  }
}

// Keeps one reusable object per id, and the cache survives a close. While the cached object is in
// use, a further frame of that id gets a fresh object that is not cached, so the earlier message
// is not overwritten.
std::shared_ptr<ProtoDynamic> TcpSession::MessageFor(std::uint32_t protoId) {
  auto cached = _protoCacheDict.find(protoId);
  if (cached == _protoCacheDict.end()) {
    auto message = std::make_shared<ProtoDynamic>();
    _protoCacheDict.emplace(protoId, message);
    return message;
  }
  if (!cached->second->isUsing()) return cached->second;
  Debug::LogFormat(LogType::Log, "_ReceiveCallback:new copy for proto {0}", protoId);
  return std::make_shared<ProtoDynamic>();
}

void TcpSession::ResumeReceive() {
  // Taken once per pause, so exactly one resume follows each pause.
  if (!_msgQueue.TakePause()) return;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(_lock);
    generation = _generation;
  }
  // Parsing goes on in a pool thread, not in the caller's. If the connection is closed or replaced
  // before the handler runs, the generation check drops it.
  boost::asio::post(SocketIoPool::Instance().context(), [self = shared_from_this(), generation] {
    std::lock_guard lock(self->_lock);
    if (self->IsCurrent(generation)) self->ContinueReceiving();
  });
}

// Accepts a frame only on an established connection: one sent while the connect is still running
// is reported as Disconnected and not queued.
void TcpSession::_SendData(std::vector<std::uint8_t> frame) {
  std::lock_guard lock(_lock);
  if (!_socket) {
    _UpdateStatus(EConnectionState::SocketIsNull);
    return;
  }
  if (!_connected) {
    _UpdateStatus(EConnectionState::Disconnected);
    return;
  }
  try {
    const std::size_t length = frame.size();
    // Checked before the length field is read, as a shorter frame might not hold its four bytes. A
    // malformed frame is only logged and the connection stays open.
    if (length < ProtoHeader::kHeaderLength) {
      Debug::LogFormat(LogType::Error,
                       "TcpSession.SendData: length is wrong: msg length={0} < header length={1}",
                       length, ProtoHeader::kHeaderLength);
      return;
    }
    const std::uint32_t field = ReadBigEndian32(frame.data());
    // The field counts the whole frame, header included: a frame of 100 bytes must begin with 00
    // 00 00 64.
    if (field != length) {
      Debug::LogFormat(LogType::Error,
                       "TcpSession.SendData: length is wrong: msg length={0} != buffer length={1}",
                       field, length);
      return;
    }
    // Reaching the limit exactly is allowed. At 8388608 bytes, 8000000 pending plus 388608 is
    // queued, while one byte more closes the connection.
    if (_pendingBytes + length > kMaxPendingSendBytes) {
      Debug::LogFormat(LogType::Error,
                       "TcpSession.SendData: {0} bytes wait to be sent, a frame of {1} would pass "
                       "the limit of {2}: the server stopped reading, closing",
                       _pendingBytes, length, kMaxPendingSendBytes);
      CloseSocketLocked();
      _UpdateStatus(EConnectionState::SendError);
      return;
    }
    _pendingBytes += length;
    _pendingWrites.push_back(std::make_shared<const std::vector<std::uint8_t>>(std::move(frame)));
    // One write in flight: concurrent writes of one socket could interleave their frames.
    if (!_writing) StartNextWrite();
  } catch (const std::exception& error) {
    Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.SendData: {0}", error.what());
    _UpdateStatus(EConnectionState::SendError);
  }
}

// Needs a socket and a non-empty queue. The frame stays at the front until its write completes, so
// _pendingBytes still counts it.
void TcpSession::StartNextWrite() {
  _writing = true;
  std::shared_ptr<const std::vector<std::uint8_t>> frame = _pendingWrites.front();
  boost::asio::async_write(
      *_socket, boost::asio::buffer(*frame),
      // The frame rides along: its bytes must outlive a close while the write is in flight.
      [self = shared_from_this(), socket = _socket, generation = _generation, frame](
          const boost::system::error_code& error, std::size_t) {
        self->_SendCallBack(generation, error);
      });
}

void TcpSession::_SendCallBack(std::uint64_t generation, const boost::system::error_code& error) {
  std::lock_guard lock(_lock);
  // A write of a closed or replaced socket ends quietly: the close reported what there was.
  if (!IsCurrent(generation)) return;
  if (error) {
    Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.SendCallBack: {0}", error.message());
    // Queue, byte count and flag are cleared together; a flag left set would keep later sends from
    // starting a write.
    _pendingWrites.clear();
    _pendingBytes = 0;
    _writing = false;
    _UpdateStatus(EConnectionState::SendError);
    return;
  }
  // The size is taken before the pop destroys the entry. With frames of 300 and 200 bytes queued,
  // the count falls from 500 to 200 and the second write starts.
  _pendingBytes -= _pendingWrites.front()->size();
  _pendingWrites.pop_front();
  if (_pendingWrites.empty()) {
    _writing = false;
    return;
  }
  StartNextWrite();
}

void TcpSession::CloseSocket() {
  std::lock_guard lock(_lock);
  CloseSocketLocked();
}

// Works without a socket too, then only resetting state and raising the generation. It reports no
// status; callers that need one do so afterwards.
void TcpSession::CloseSocketLocked() {
  Debug::Log("TcpSession.CloseSocket");
  _msgQueue.Reset();
  _msgBuffer.Reset();
  _pendingWrites.clear();
  _pendingBytes = 0;
  _writing = false;
  ++_generation;
  if (_socket) {
    // The error_code overloads do not throw, so a failed shutdown still goes on to the close and
    // the resets below.
    boost::system::error_code error;
    // Shutting down a socket that never connected would only yield an error.
    if (_connected) {
      _socket->shutdown(tcp::socket::shutdown_both, error);
      if (!error) Debug::Log("TcpSession.CloseSocket shutdown");
    }
    boost::system::error_code closeError;
    // Closing cancels outstanding operations. Their handlers still run later, find the generation
    // changed and leave the new state alone.
    _socket->close(closeError);
    if (error || closeError) {
      Debug::LogFormat(LogType::Warning, "EXCEPTION: TcpSession.CloseSocket: {0}",
                       (error ? error : closeError).message());
    }
  }
  _socket.reset();
  _resolver.reset();
  _connected = false;
}

// Reflects what completions have seen so far: a lost peer shows only once a receive has ended.
bool TcpSession::isConnected() const {
  std::lock_guard lock(_lock);
  return _socket && _connected;
}

void TcpSession::CancelStatusCallBack() {
  std::lock_guard status(_statusLock);
  _statusCallback = nullptr;
}

void TcpSession::_UpdateStatus(EConnectionState state) {
  Debug::LogFormat(LogType::Log, "TcpSession _UpdateStatus ${0}", ConnectionStateName(state));
  // The callback runs with _statusLock held, and usually _lock as well, so it must not call
  // session methods that take either. Where both are held, _lock comes first; keep that order to
  // avoid a deadlock.
  std::lock_guard status(_statusLock);
  if (_statusCallback) _statusCallback(state);
}

}  // namespace Mox::Dravel

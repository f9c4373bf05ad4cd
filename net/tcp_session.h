#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "net/e_connection_state.h"
#include "net/msg_recv_buffer.h"
#include "net/msg_recv_queue.h"
#include "net/proto_dynamic.h"

namespace Mox::Dravel {

// The game-server connection in TCP mode: connects, keeps one receive outstanding, reassembles
// frames into the receive ring and writes whole frames one after the other. The main thread
// connects, sends, pops and closes; completions run on the socket pool's threads and hold the
// session alive. One lock serialises every socket operation, the reassembly and CloseSocket.
class TcpSession : public std::enable_shared_from_this<TcpSession> {
 public:
  // Bytes of the frames waiting for the socket, the one being written included. Eight of the
  // largest frames the format allows (8 MiB), far above any burst of the scripts' messages;
  // frames pile up here only once the kernel's socket buffers are full, so reaching it means
  // the server has stopped reading.
  static constexpr std::size_t kMaxPendingSendBytes = std::size_t{8} * MsgRecvBuffer::MaxMsgLength;

  static std::shared_ptr<TcpSession> Create();

  void Connect(const std::string& host, int port, SocketStatusChange callback);
  void SendProto(std::vector<std::uint8_t> frame) { _SendData(std::move(frame)); }
  void _SendData(std::vector<std::uint8_t> frame);
  void CloseSocket();
  bool isConnected() const;
  std::shared_ptr<ProtoDynamic> GetMsg() { return _msgQueue.Pop(); }
  std::int32_t GetMsgCount() const { return _msgQueue.Count(); }
  void CancelStatusCallBack();
  // Main thread, after popping: a receive that stopped at a full ring goes on.
  void ResumeReceive();

 private:
  using tcp = boost::asio::ip::tcp;

  TcpSession() = default;

  void _OnResolved(std::uint64_t generation, const boost::system::error_code& error,
                   const tcp::resolver::results_type& endpoints);
  void _ConnectCallback(std::uint64_t generation, const boost::system::error_code& error);
  void _ReceiveCallback(std::uint64_t generation, const boost::system::error_code& error,
                        std::size_t received);
  void _SendCallBack(std::uint64_t generation, const boost::system::error_code& error);
  void _UpdateStatus(EConnectionState state);

  // The rest run under _lock.
  void _ReadData();
  void ContinueReceiving();
  // False when receiving must stop: the socket was closed or the ring is full.
  bool PushCompleteFrames();
  std::shared_ptr<ProtoDynamic> MessageFor(std::uint32_t protoId);
  void StartNextWrite();
  void CloseSocketLocked();
  bool IsCurrent(std::uint64_t generation) const { return generation == _generation && _socket; }

  mutable std::mutex _lock;
  // Shared with the pending completions: a composed operation (connect over several endpoints,
  // a whole-frame write) still touches its socket after a close, so the socket outlives it.
  std::shared_ptr<tcp::socket> _socket;
  std::unique_ptr<tcp::resolver> _resolver;
  // Raised by every Connect and close: a completion of an older socket finds itself stale.
  std::uint64_t _generation = 0;
  bool _connected = false;
  MsgRecvQueue _msgQueue;
  MsgRecvBuffer _msgBuffer;
  std::unordered_map<std::uint32_t, std::shared_ptr<ProtoDynamic>> _protoCacheDict;
  // Whole frames waiting for the one write in flight, oldest first.
  std::deque<std::shared_ptr<const std::vector<std::uint8_t>>> _pendingWrites;
  std::size_t _pendingBytes = 0;
  bool _writing = false;

  // Taken while the callback runs, so that once CancelStatusCallBack returns nothing reports.
  std::mutex _statusLock;
  SocketStatusChange _statusCallback;
};

}  // namespace Mox::Dravel

#include "net/socket_io_pool.h"

namespace Mox::Dravel {

SocketIoPool& SocketIoPool::Instance() {
  static SocketIoPool pool;
  return pool;
}

SocketIoPool::SocketIoPool() : _work(boost::asio::make_work_guard(_context)) {
  for (int i = 0; i < kThreads; ++i) _threads.emplace_back([this] { _context.run(); });
}

SocketIoPool::~SocketIoPool() {
  _work.reset();
  _context.stop();
  for (std::thread& thread : _threads) thread.join();
}

}  // namespace Mox::Dravel

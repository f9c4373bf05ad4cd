#pragma once

#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace Mox::Dravel {

// The socket layer's completion threads: one io_context run by a small pool for the life of the
// process. Any thread may reach it.
class SocketIoPool {
 public:
  static constexpr int kThreads = 2;

  static SocketIoPool& Instance();
  boost::asio::io_context& context() { return _context; }

  SocketIoPool(const SocketIoPool&) = delete;
  SocketIoPool& operator=(const SocketIoPool&) = delete;
  ~SocketIoPool();

 private:
  SocketIoPool();

  boost::asio::io_context _context;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _work;
  std::vector<std::thread> _threads;
};

}  // namespace Mox::Dravel

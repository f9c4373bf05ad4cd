#pragma once

#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace websocket {

// The one thread that runs every WebSocket connection's socket work, for the life of the
// process. Any thread may reach it.
class IoThread {
 public:
  static IoThread& Instance();
  boost::asio::io_context& context() { return context_; }

  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;
  ~IoThread();

 private:
  IoThread();

  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace websocket

/*
 * Runs one io_context on one thread; the work guard keeps it running while idle, until
 * destruction.
 */
#include "platform/websocket/io_thread.h"

namespace websocket {

IoThread& IoThread::Instance() {
  static IoThread thread;
  return thread;
}

IoThread::IoThread() : work_(boost::asio::make_work_guard(context_)) {
  thread_ = std::thread([this] { context_.run(); });
}

IoThread::~IoThread() {
  work_.reset();
  context_.stop();
  thread_.join();
}

}  // namespace websocket

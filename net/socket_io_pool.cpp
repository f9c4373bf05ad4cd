#include "net/socket_io_pool.h"

#include <exception>

#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

// A completion that throws must not end its thread, which serves every session for the life of
// the process: the failure is logged and the thread goes back to its completions.
void RunCompletions(boost::asio::io_context& context) {
  while (true) {
    try {
      context.run();
      return;
    } catch (const std::exception& error) {
      engine::Debug::LogException(error);
    }
  }
}

}  // namespace

SocketIoPool& SocketIoPool::Instance() {
  static SocketIoPool pool;
  return pool;
}

SocketIoPool::SocketIoPool() : _work(boost::asio::make_work_guard(_context)) {
  for (int i = 0; i < kThreads; ++i) _threads.emplace_back([this] { RunCompletions(_context); });
}

SocketIoPool::~SocketIoPool() {
  _work.reset();
  _context.stop();
  for (std::thread& thread : _threads) thread.join();
}

}  // namespace Mox::Dravel

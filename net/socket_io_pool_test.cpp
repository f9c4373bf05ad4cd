/*
 * Checks through the process-wide pool that handlers which throw are logged and leave its threads
 * able to run later work.
 */
#include "net/socket_io_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <boost/asio/post.hpp>

#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

// More failures than threads: every thread that failed must have come back to serve the rest.
TEST(SocketIoPoolTest, ThrowingCompletionsAreLoggedAndTheirThreadsServeTheNextOnes) {
  engine::LogCapture log;
  boost::asio::io_context& context = SocketIoPool::Instance().context();
  // With kThreads at 2 this posts 3 failures, so at least one thread must throw and return for
  // another.
  constexpr int kFailures = SocketIoPool::kThreads + 1;
  for (int i = 0; i < kFailures; ++i) {
    boost::asio::post(context, [] { throw std::runtime_error("completion failed"); });
  }
  std::atomic<bool> served{false};
  boost::asio::post(context, [&served] { served = true; });

  const auto failuresLogged = [&] {
    int count = 0;
    for (const engine::LogCapture::Entry& entry : log.entries()) {
      if (entry.type == engine::LogType::Exception &&
          entry.text.find("completion failed") != std::string::npos) {
        ++count;
      }
    }
    return count;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Both conditions are awaited because one thread may set served while another is still logging
  // its failure. The deadline turns a dead pool into failed expectations instead of a hang.
  while ((!served || failuresLogged() < kFailures) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(served);
  EXPECT_EQ(failuresLogged(), kFailures);
}

}  // namespace
}  // namespace Mox::Dravel

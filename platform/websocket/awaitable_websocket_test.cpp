/*
 * Runs AwaitableWebSocket against local peer servers and checks how its operations end. Operations
 * settle in the engine's frame step, so the tests start some work, use StepUntil to wait for a
 * condition and then read the results. They go from a whole session in a coroutine, through failed
 * connects, message order and sends from several threads, to the ways a connection or the client
 * itself can end.
 */
#include "platform/websocket/awaitable_websocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/routine.h"
#include "platform/websocket/websocket_test_fixture.h"
#include "tests/peers/game_server.h"

namespace websocket {
namespace {

// Adds nothing to Behaviour; it gives a routine a component to be started on.
class Host : public engine::Behaviour {};

class AwaitableWebSocketTest : public WebSocketPeerTest {
 protected:
  AwaitableWebSocketTest() : host(engine::GameObject::Create("host")->AddComponent<Host>()) {}

  // A client of the server, open.
  std::unique_ptr<AwaitableWebSocket> Open(const peers::WsGameServer& server) {
    auto socket = std::make_unique<AwaitableWebSocket>(Url(server));
    auto connect = socket->ConnectAsync();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(StepUntil([&] { return connect->IsDone(); }));
    EXPECT_TRUE(connect->succeeded());
    return socket;
  }

  Host* host;
};

TEST_F(AwaitableWebSocketTest, RoutineConnectsSendsReceivesAndClosesOnTheMainThread) {
  peers::WsGameServer server;
  server.SetEcho(true);
  // The query string is there so that server.target() can show that path and query both reach the
  // server unchanged.
  AwaitableWebSocket socket(Url(server, false, "127.0.0.1", "/ssr?connectType=push"));
  std::vector<std::string> trace;
  bool offMainThread = false;
  bool finished = false;
  // A lambda coroutine reads its captures through the closure object, so the closure must outlive
  // the routine. Keeping it in `body` does that; calling a temporary lambda would not.
  auto body = [&]() -> engine::Routine {
    auto connect = socket.ConnectAsync();
    co_await connect;
    trace.push_back(connect->succeeded() ? "open" : "failed");
    auto sent = socket.SendTextAsync("[\"match\",\"match\"]");
    co_await sent;
    trace.push_back(sent->succeeded() ? "sent" : "send failed");
    auto echo = socket.ReceiveAsync();
    co_await echo;
    trace.push_back(std::string(echo->result().text()));
    auto close = socket.CloseAsync(4000, "done");
    co_await close;
    trace.push_back("closed " + std::to_string(close->result().code));
    // Started after the end with an empty inbox, so it has failed before it is awaited; the
    // routine must carry on from an operation that is already done.
    auto after = socket.ReceiveAsync();
    co_await after;
    trace.push_back(after->error() && after->error()->kind == ErrorKind::Closed ? "receive closed"
                                                                                : "receive?");
    offMainThread = !engine::MainThread::IsCurrent();
    finished = true;
  };
  host->StartCoroutine(body());
  ASSERT_TRUE(StepUntil([&] { return finished; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"open", "sent", "[\"match\",\"match\"]", "closed 4000",
                                             "receive closed"}));
  EXPECT_EQ(server.target(), "/ssr?connectType=push");
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived().has_value(); }));
  EXPECT_EQ(server.closeReceived()->reason, "done");
  EXPECT_FALSE(offMainThread);
  EXPECT_EQ(socket.readyState(), ReadyState::Closed);
}

TEST_F(AwaitableWebSocketTest, ConnectEndsInTimeoutOrCancelledAndHappensOnce) {
  // Both connects rely on this peer accepting the socket and never answering the handshake, so
  // that only the time limit or the cancel can end them.
  peers::GameServer silent;
  const std::string url = "ws://127.0.0.1:" + std::to_string(silent.port()) + "/";
  WebSocketOptions options;
  // Only `timing` gets the short limit. `cancelled` keeps the default one, so its connect has to
  // end through CancelConnect.
  options.connectTimeout = std::chrono::milliseconds(300);
  AwaitableWebSocket timing(url, options);
  auto timedOut = timing.ConnectAsync();
  AwaitableWebSocket cancelled(url);
  auto cancelledConnect = cancelled.ConnectAsync();
  // Waiting for both sockets to be accepted makes the cancel hit a connect that is under way, not
  // one that has yet to start.
  ASSERT_TRUE(StepUntil([&] { return silent.acceptedCount() == 2; }));
  cancelled.CancelConnect();
  ASSERT_TRUE(StepUntil([&] { return timedOut->IsDone() && cancelledConnect->IsDone(); }));
  EXPECT_EQ(timedOut->error()->kind, ErrorKind::Timeout);
  EXPECT_EQ(cancelledConnect->error()->kind, ErrorKind::Cancelled);
  auto again = cancelled.ConnectAsync();
  // Done on return, with no step in between: a second connect is refused on the spot, even though
  // the first one never opened.
  EXPECT_TRUE(again->IsDone());
  EXPECT_EQ(again->error()->kind, ErrorKind::Failure);
}

TEST_F(AwaitableWebSocketTest, ReceivesCompleteInArrivalOrderAndContinuationsRunOnTheMainThread) {
  peers::WsGameServer server;
  auto socket = Open(server);
  // No frame is stepped between these sends and the receives below, so all three receives are
  // waiting when the messages are handed over, and each must take the next one.
  for (int i = 0; i < 3; ++i) server.SendText("m" + std::to_string(i));
  std::vector<std::string> texts;
  bool offMainThread = false;
  for (int i = 0; i < 3; ++i) {
    // This pointer goes away at the end of each turn; the client's list of waiting receives keeps
    // the operation alive until its message comes.
    auto receive = socket->ReceiveAsync();
    receive->OnCompleted([&](const AwaitableWebSocket::ReceiveOperation& done) {
      texts.emplace_back(done.result().text());
      // Or-ed together so that one call on a wrong thread is not hidden by a later one on the
      // right thread.
      offMainThread = offMainThread || !engine::MainThread::IsCurrent();
    });
  }
  ASSERT_TRUE(StepUntil([&] { return texts.size() == 3; }));
  EXPECT_EQ(texts, (std::vector<std::string>{"m0", "m1", "m2"}));
  EXPECT_FALSE(offMainThread);
}

TEST_F(AwaitableWebSocketTest, SendsFromSeveralThreadsArriveWholeAndInEachThreadsOrder) {
  peers::WsGameServer server;
  auto socket = Open(server);
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  // Long enough to take more than one write of the socket each.
  constexpr std::size_t kLength = 70000;
  // Sized before the threads start, so each thread appends to a list of its own and needs no lock.
  std::vector<std::vector<std::shared_ptr<AwaitableWebSocket::Operation>>> sends(kThreads);
  std::vector<std::thread> senders;
  for (int thread = 0; thread < kThreads; ++thread) {
    senders.emplace_back([&, thread] {
      for (int i = 0; i < kEach; ++i) {
        // Message 17 of thread 2 is 70000 times 'c' followed by "17": the letter tells the sender
        // and the digits tell the order.
        const std::string text = std::string(kLength, char('a' + thread)) + std::to_string(i);
        sends[std::size_t(thread)].push_back(socket->SendTextAsync(text));
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  ASSERT_TRUE(StepUntil([&] { return server.Received().size() == kThreads * kEach; }));
  std::vector<int> next(kThreads, 0);
  for (const peers::WsMessage& message : server.Received()) {
    const std::string text(message.bytes.begin(), message.bytes.end());
    // The first character that differs must be the first digit, at index 70000. Bytes mixed in
    // from another thread's message would show up earlier.
    ASSERT_EQ(text.find_first_not_of(text[0]), kLength);
    const auto thread = std::size_t(text[0] - 'a');
    // Each thread's numbers must count up from 0; how the threads interleave is left open.
    EXPECT_EQ(text.substr(kLength), std::to_string(next[thread]++));
  }
  // The server having all 400 messages does not mean that their outcomes have come through the
  // client's mailbox, so this steps on until they have.
  ASSERT_TRUE(StepUntil([&] {
    for (const auto& ofThread : sends) {
      for (const auto& send : ofThread) {
        if (!send->IsDone()) return false;
      }
    }
    return true;
  }));
  for (const auto& ofThread : sends) {
    for (const auto& send : ofThread) EXPECT_TRUE(send->succeeded());
  }
}

TEST_F(AwaitableWebSocketTest, WaitingReceivesFailWithHowTheConnectionEnded) {
  struct Case {
    bool reset;
    ErrorKind kind;
  };
  // A close by the server gives Closed. A reset is reported as an error first, which the client
  // remembers, so its receives end in Failure.
  for (const Case& expected : {Case{false, ErrorKind::Closed}, Case{true, ErrorKind::Failure}}) {
    peers::WsGameServer server;
    auto socket = Open(server);
    auto receive = socket->ReceiveAsync();
    if (expected.reset) {
      server.Reset();
    } else {
      server.Close(4003, "bye");
    }
    ASSERT_TRUE(StepUntil([&] { return receive->IsDone(); }));
    ASSERT_TRUE(receive->error().has_value());
    EXPECT_EQ(receive->error()->kind, expected.kind) << receive->error()->message;
    if (!expected.reset) {
      // A receive that was waiting gets the message built from the close status, which includes
      // the code.
      EXPECT_NE(receive->error()->message.find("4003"), std::string::npos);
    }
    auto later = socket->ReceiveAsync();
    EXPECT_TRUE(later->IsDone());
    // Only the kind is compared: after a plain close, a late receive gets a fixed text without the
    // code.
    EXPECT_EQ(later->error()->kind, expected.kind);
    auto send = socket->SendTextAsync("too late");
    // Unlike the late receive, a refused send is settled through the mailbox, so the test steps
    // until it is done.
    ASSERT_TRUE(StepUntil([&] { return send->IsDone(); }));
    EXPECT_EQ(send->error()->kind, ErrorKind::NotOpen);
  }
}

TEST_F(AwaitableWebSocketTest, DestroyingTheClientFailsWhatWaitsAndClosesNormally) {
  peers::WsGameServer server;
  auto socket = Open(server);
  auto receive = socket->ReceiveAsync();
  bool continued = false;
  receive->OnCompleted([&](const AwaitableWebSocket::ReceiveOperation&) { continued = true; });
  socket.reset();
  // No frame is stepped after the reset, so the continuation must have run inside the destructor.
  // The pointer held here keeps the operation readable after the client is gone.
  EXPECT_TRUE(continued);
  EXPECT_EQ(receive->error()->kind, ErrorKind::Closed);
  // The close frame has to reach the server although the client object no longer exists, so the
  // detached connection must still finish its work.
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived().has_value(); }));
  EXPECT_EQ(server.closeReceived()->code, kNormalClosure);
}

}  // namespace
}  // namespace websocket

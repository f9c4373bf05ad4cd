/*
 * Runs EventWebSocket against servers on the loopback interface and checks which events its
 * handlers see, in which order and on which thread. Seen records the events; the fixture's Open
 * builds a client, attaches the recorder and waits for the connect to end. Handlers run inside an
 * engine frame, so the tests wait through StepUntil before they assert on an event. Tests that
 * need a stalled or failed connect build the client themselves, since Open expects success.
 */
#include "platform/websocket/event_websocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/main_thread.h"
#include "platform/websocket/websocket_test_fixture.h"
#include "tests/peers/game_server.h"
#include "tests/peers/loopback_port.h"
#include "tests/peers/ws_test_authority.h"

namespace websocket {
namespace {

// What a client's handlers saw, in order.
struct Seen {
  std::vector<std::string> events;
  std::vector<Message> messages;
  std::optional<WebSocketError> error;
  std::optional<CloseStatus> close;
  bool offMainThread = false;

  // The handlers keep a pointer to this recorder, so it must outlive the client and stay where it
  // is. Assigning a fresh Seen to it between cases is fine: the address does not change.
  void Watch(EventWebSocket& socket) {
    socket.OnOpen = [this](EventWebSocket&) { Note("open"); };
    socket.OnMessage = [this](EventWebSocket&, const Message& message) {
      Note("message");
      messages.push_back(message);
    };
    socket.OnError = [this](EventWebSocket&, const WebSocketError& failure) {
      Note("error");
      error = failure;
    };
    socket.OnClose = [this](EventWebSocket&, const CloseStatus& status) {
      Note("close");
      close = status;
    };
  }
  void Note(const std::string& event) {
    events.push_back(event);
    // Sticks once set, so one check at the end of a test covers all the events before it.
    if (!engine::MainThread::IsCurrent()) offMainThread = true;
  }
  bool Saw(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
};

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class EventWebSocketTest : public WebSocketPeerTest {
 protected:
  // A client of the server, watched and open.
  std::unique_ptr<EventWebSocket> Open(const std::string& url, WebSocketOptions options = {}) {
    auto socket = std::make_unique<EventWebSocket>(url, options);
    // Attached before Connect, so that the first event already finds its handler.
    seen.Watch(*socket);
    socket->Connect();
    // Waiting for a close as well lets a failed connect end the wait at once; the state check
    // below then prints its error.
    EXPECT_TRUE(StepUntil([&] { return seen.Saw("open") || seen.Saw("close"); }));
    EXPECT_EQ(socket->readyState(), ReadyState::Open) << (seen.error ? seen.error->message : "");
    return socket;
  }

  // A fixture member, so it outlives the clients that are local to a test body.
  Seen seen;
};

TEST_F(EventWebSocketTest, BinaryAndTextMessagesGoBothWaysWholeAndInOrder) {
  peers::WsGameServer server;
  server.SetEcho(true);
  auto socket = Open(Url(server, false, "127.0.0.1", "/echo?x=1"));
  EXPECT_EQ(server.target(), "/echo?x=1");
  std::vector<std::uint8_t> big(1 << 20);
  // Neighbouring bytes differ and the pattern repeats only every 256 bytes (index 37 gives 259,
  // stored as 3), so lost or swapped pieces are likely to show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7);
  // All three sends are made without waiting for an echo, so the later ones depend on the
  // connection's write queue to stay whole and in order.
  EXPECT_TRUE(socket->Send({1, 2, 3}));
  EXPECT_TRUE(socket->SendText("hello"));
  EXPECT_TRUE(socket->Send(big));
  ASSERT_TRUE(StepUntil([&] { return seen.messages.size() == 3; }));
  EXPECT_EQ(seen.messages[0].kind, MessageKind::Binary);
  EXPECT_EQ(seen.messages[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(seen.messages[1].kind, MessageKind::Text);
  EXPECT_EQ(seen.messages[1].text(), "hello");
  EXPECT_EQ(seen.messages[2].bytes, big);
  const std::vector<peers::WsMessage> received = server.Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_FALSE(received[0].text);
  EXPECT_TRUE(received[1].text);
  EXPECT_FALSE(seen.offMainThread);
}

TEST_F(EventWebSocketTest, SendsAreRefusedUntilOpenAndAfterClose) {
  peers::WsGameServer server;
  EventWebSocket socket(Url(server));
  seen.Watch(socket);
  // A client that was never told to connect also reports Connecting.
  EXPECT_EQ(socket.readyState(), ReadyState::Connecting);
  EXPECT_FALSE(socket.Send(Bytes("early")));
  socket.Connect();
  ASSERT_TRUE(StepUntil([&] { return seen.Saw("open"); }));
  EXPECT_TRUE(socket.Send(Bytes("open")));
  socket.Close();
  // No frame is stepped in between: Close changes the state before it returns, which is why the
  // next send is refused.
  EXPECT_EQ(socket.readyState(), ReadyState::Closing);
  EXPECT_FALSE(socket.Send(Bytes("late")));
  ASSERT_TRUE(StepUntil([&] { return seen.Saw("close"); }));
  const std::vector<peers::WsMessage> received = server.Received();
  // The accepted message arrives although Close followed at once, because queued writes go out
  // ahead of the close frame. The two refused ones leave no trace.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes, Bytes("open"));
}

TEST_F(EventWebSocketTest, ClientCloseSendsItsCodeAndReasonAndEndsInClose) {
  std::string accents;
  // Each character takes two bytes, so the reason is 200 bytes long. A cut at 123 would split the
  // 62nd character; 122 bytes hold 61 whole ones.
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  struct Case {
    std::string reason;
    std::string sent;  // what the protocol's 123-byte limit leaves, whole characters only
  };
  for (const Case& expected : {Case{"bye now", "bye now"}, Case{accents, accents.substr(0, 122)}}) {
    peers::WsGameServer server;
    seen = Seen();
    auto socket = Open(Url(server));
    socket->Close(4001, expected.reason);
    // The server's record and the client's event come about independently, so both are awaited.
    ASSERT_TRUE(StepUntil([&] { return seen.Saw("close") && server.closeReceived(); }));
    EXPECT_EQ(server.closeReceived()->code, 4001);
    EXPECT_EQ(server.closeReceived()->reason, expected.sent);
    // This code is read from the server's answering close frame, not from what the client asked
    // for.
    EXPECT_EQ(seen.close->code, 4001);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(socket->readyState(), ReadyState::Closed);
  }
}

TEST_F(EventWebSocketTest, ServerCloseAndResetEndTheConnectionDifferently) {
  struct Case {
    bool reset;
    std::vector<std::string> events;
    std::uint16_t code;
  };
  // A close frame from the server passes on its own code and is no error. A reset brings no frame,
  // so the client raises an error first and reports the abnormal code.
  for (const Case& expected : {Case{false, {"open", "close"}, 4002},
                               Case{true, {"open", "error", "close"}, kAbnormalClosure}}) {
    peers::WsGameServer server;
    seen = Seen();
    auto socket = Open(Url(server));
    if (expected.reset) {
      server.Reset();
    } else {
      server.Close(4002, "server done");
    }
    ASSERT_TRUE(StepUntil([&] { return seen.Saw("close"); })) << expected.reset;
    EXPECT_EQ(seen.events, expected.events) << expected.reset;
    EXPECT_EQ(seen.close->code, expected.code) << expected.reset;
    if (expected.reset) {
      EXPECT_EQ(seen.error->kind, ErrorKind::Failure);
    } else {
      EXPECT_EQ(seen.close->reason, "server done");
    }
    EXPECT_EQ(socket->readyState(), ReadyState::Closed);
  }
}

TEST_F(EventWebSocketTest, MessageAboveTheCapFailsTheConnection) {
  peers::WsGameServer server;
  WebSocketOptions options;
  options.maxMessageSize = 1024;
  auto socket = Open(Url(server), options);
  // The cap is inclusive: 1024 bytes are delivered, and one byte more ends the connection without
  // a message event.
  server.SendBinary(std::vector<std::uint8_t>(1024, 1));
  server.SendBinary(std::vector<std::uint8_t>(1025, 2));
  ASSERT_TRUE(StepUntil([&] { return seen.Saw("close"); }));
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].bytes.size(), 1024u);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"open", "message", "error", "close"}));
}

TEST_F(EventWebSocketTest, FailedConnectsRaiseErrorThenClose) {
  // A TCP peer that accepts and never answers the opening handshake.
  peers::GameServer silent;
  struct Case {
    std::string url;
    ErrorKind kind;
  };
  // The cases stop the connect at different steps: the TCP connect is refused, the WebSocket
  // handshake gets no answer, and the TLS handshake gets no answer. One time limit has to cover
  // both silent cases.
  const Case cases[] = {
      {"ws://127.0.0.1:" + std::to_string(peers::UnusedLoopbackPort()) + "/", ErrorKind::Failure},
      {"ws://127.0.0.1:" + std::to_string(silent.port()) + "/", ErrorKind::Timeout},
      {"wss://127.0.0.1:" + std::to_string(silent.port()) + "/", ErrorKind::Timeout},
  };
  WebSocketOptions options;
  options.connectTimeout = std::chrono::milliseconds(300);
  for (const Case& expected : cases) {
    seen = Seen();
    EventWebSocket socket(expected.url, options);
    seen.Watch(socket);
    socket.Connect();
    ASSERT_TRUE(StepUntil([&] { return seen.Saw("close"); })) << expected.url;
    // A connect that fails never raises open, yet still ends in close.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"error", "close"})) << expected.url;
    EXPECT_EQ(seen.error->kind, expected.kind) << expected.url << ": " << seen.error->message;
    EXPECT_EQ(seen.close->code, kAbnormalClosure);
    EXPECT_EQ(socket.readyState(), ReadyState::Closed);
  }
}

TEST_F(EventWebSocketTest, ClosingWhileConnectingCancelsTheConnect) {
  peers::GameServer silent;
  EventWebSocket socket("ws://127.0.0.1:" + std::to_string(silent.port()) + "/");
  seen.Watch(socket);
  socket.Connect();
  // Once the peer has accepted, the close meets a connect that is already under way. Closing
  // before Connect would raise no event at all.
  ASSERT_TRUE(StepUntil([&] { return silent.acceptedCount() == 1; }));
  socket.Close();
  ASSERT_TRUE(StepUntil([&] { return seen.Saw("close"); }));
  EXPECT_EQ(seen.error->kind, ErrorKind::Cancelled);
}

TEST_F(EventWebSocketTest, DroppingTheClientInItsHandlerRaisesNothingMoreAndClosesNormally) {
  peers::WsGameServer server;
  auto socket = Open(Url(server));
  // Replaces the recorder's message handler, so messages are counted here but add nothing to the
  // event list.
  socket->OnMessage = [&](EventWebSocket&, const Message& message) {
    seen.messages.push_back(message);
    // Destroys the client and, with it, the OnMessage being run; this works because Raise calls a
    // copy of the handler.
    socket.reset();
  };
  // Several messages, so that more can be queued or on their way when the first one drops the
  // client.
  for (int i = 0; i < 5; ++i) server.SendBinary({std::uint8_t(i)});
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived().has_value(); }));
  // Extra frames give a leftover event the chance to show up before the counts are checked.
  for (int frame = 0; frame < 10; ++frame) engine.Step(1.0 / 60);
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(server.closeReceived()->code, kNormalClosure);
  EXPECT_EQ(seen.events, std::vector<std::string>{"open"});
}

class SecureEventWebSocketTest : public EventWebSocketTest {
 protected:
  peers::WsTestAuthority authority;
};

TEST_F(SecureEventWebSocketTest, OpensWhenTheServerIsTrustedForTheNameAndSendsTheName) {
  // Has to come before the client is built, because a connection reads the added authorities in
  // its constructor.
  engine::TrustStore::AddAuthority(authority.certificatePem());
  peers::WsGameServer server(authority.Issue({"DNS:localhost", "IP:127.0.0.1"}));
  server.SetEcho(true);
  struct Case {
    std::string host;
    std::string serverName;
  };
  // A host name is sent to the server during the TLS handshake; an address is not, so the server
  // sees an empty name.
  for (const Case& expected : {Case{"localhost", "localhost"}, Case{"127.0.0.1", ""}}) {
    seen = Seen();
    auto socket = Open(Url(server, true, expected.host, "/game"));
    EXPECT_EQ(server.serverName(), expected.serverName) << expected.host;
    EXPECT_EQ(server.target(), "/game");
    socket->SendText("over tls");
    ASSERT_TRUE(StepUntil([&] { return seen.messages.size() == 1; })) << expected.host;
    EXPECT_EQ(seen.messages[0].text(), "over tls");
  }
}

TEST_F(SecureEventWebSocketTest, RefusesAnUntrustedServerAndOneForAnotherName) {
  struct Case {
    bool trusted;
    std::vector<std::string> names;
  };
  // Each setting breaks one condition alone: first the names match but the authority is unknown,
  // then the authority is known but the names belong to other hosts.
  for (const Case& setting : {Case{false, {"DNS:localhost", "IP:127.0.0.1"}},
                              Case{true, {"DNS:other.test", "IP:127.0.0.2"}}}) {
    // An authority left over from earlier would let the untrusted setting pass verification.
    engine::TrustStore::Reset();
    if (setting.trusted) engine::TrustStore::AddAuthority(authority.certificatePem());
    peers::WsGameServer server(authority.Issue(setting.names));
    for (const std::string host : {"localhost", "127.0.0.1"}) {
      seen = Seen();
      EventWebSocket socket(Url(server, true, host, "/game"));
      seen.Watch(socket);
      socket.Connect();
      ASSERT_TRUE(StepUntil([&] { return seen.Saw("close"); })) << host;
      EXPECT_EQ(seen.events, (std::vector<std::string>{"error", "close"})) << host;
      EXPECT_EQ(seen.error->kind, ErrorKind::Failure) << host;
      EXPECT_NE(seen.error->message.find("certificate verify failed"), std::string::npos)
          << seen.error->message;
    }
    // The refusal comes within the TLS handshake, before the client sends its WebSocket request.
    EXPECT_EQ(server.acceptedCount(), 0);
  }
}

TEST(EventWebSocketUrlTest, RefusesAUrlThatIsNotAWebSocketUrl) {
  engine::Engine engine;
  // The URL is parsed in the first member initializer, so the throw comes before a mailbox joins
  // the engine's frame.
  EXPECT_THROW(EventWebSocket("http://127.0.0.1/"), std::invalid_argument);
}

}  // namespace
}  // namespace websocket

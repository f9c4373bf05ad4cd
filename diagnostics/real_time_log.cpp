/*
 * Streams engine log lines to a remote viewer over a WebSocket and obeys the commands it sends
 * back. tryConnect and DebugConnect decide from stored settings whether to call Connect; once
 * connected, a receive loop runs and a log handler is hooked in. Lines pass the match gate, wait
 * in a locked queue and are sent by Pump on the main thread. Each client belongs to a generation
 * number, and completions carrying an older number are ignored. Match and setting commands from
 * the viewer control what is sent.
 */
#include "diagnostics/real_time_log.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "core/local_storage.h"
#include "diagnostics/console_log_type.h"
#include "diagnostics/custom_log_handler.h"
#include "diagnostics/diagnostics_config.h"
#include "diagnostics/remote_log_text.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/websocket/awaitable_websocket.h"

namespace Mox::Dravel {
namespace {

using websocket::ErrorKind;

// The instance lives for the process: the log hook may read it on any thread at any time.
std::atomic<RealTimeLog*> s_instance{nullptr};

// Main thread.
struct Statics {
  // Empty until first asked for or set, so a host set early keeps the configuration from being
  // loaded.
  std::optional<std::string> releaseHost;
  std::string debugHost = "ws://127.0.0.1:3010";
  // True while the forwarding handler is installed; it stays true when a client is dropped without
  // Disconnect.
  bool s_hookFinish = false;
  // The handler from before the first hook, which Disconnect puts back.
  std::shared_ptr<engine::LogHandler> s_oldHandler;
  CustomDispatcher s_customDispatcher;
};

Statics& statics() {
  static Statics value;
  return value;
}

// A missing setting and an empty one look the same to the callers.
std::string Setting(const char* key) {
  return LocalStorage::GetValue(key).value_or("");
}

// Keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one empty part. On the
// last part end is npos, and substr cuts the oversized length to what is left.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Throws for an empty text, trailing characters or a value that does not fit an int; " +6 " gives
// 6. For a received setting, OnReceived catches the exception and reports it.
int ParseSetting(const std::string& text) {
  std::string_view digits = Trim(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("the setting is not a decimal integer");
  }
  return value;
}

// Case and surrounding blanks do not matter, so " True " is true. Other texts throw, "1" and an
// empty one included, and DebugConnect passes that on to its caller.
bool ParseBoolean(const std::string& text) {
  std::string value(Trim(text));
  // The parameter is unsigned because tolower is undefined for negative char values.
  std::ranges::transform(value, value.begin(), [](unsigned char c) { return std::tolower(c); });
  if (value == "true") return true;
  if (value == "false") return false;
  throw std::invalid_argument(std::string(RealTimeLog::kEnabledKey) + " is not a boolean text");
}

// A received element as text: missing and null count as "".
std::string Element(const nlohmann::ordered_json& array, std::size_t index) {
  if (index >= array.size() || array[index].is_null()) return {};
  if (array[index].is_string()) return array[index].get<std::string>();
  // Numbers, objects and the like are handed on as their JSON text.
  return RemoteLogText::Compact(array[index]);
}

// A dropped client goes on the main thread, outside whatever of its own is running now.
void Retire(std::shared_ptr<websocket::AwaitableWebSocket> client) {
  if (!client) return;
  if (engine::Engine* engine = engine::Engine::TryCurrent()) {
    // The empty task exists only to hold the reference. It is released when the task is destroyed,
    // after the client's own callback has returned.
    engine->PostToMainThread([client = std::move(client)] {});
  }
}

}  // namespace

RealTimeLog* RealTimeLog::instance() {
  if (RealTimeLog* existing = s_instance.load()) return existing;
  auto* created = new RealTimeLog();
  // Published only after the constructor has finished, so another thread sees either null or a
  // complete object.
  s_instance.store(created);
  return created;
}

std::string RealTimeLog::RELEASE_HOST() {
  if (!statics().releaseHost) statics().releaseHost = DiagnosticsConfig::Load().remoteLogEndpoint;
  return *statics().releaseHost;
}

void RealTimeLog::SetRELEASE_HOST(std::string host) {
  statics().releaseHost = std::move(host);
}

std::string RealTimeLog::DEBUG_HOST() {
  return statics().debugHost;
}

void RealTimeLog::SetDEBUG_HOST(std::string host) {
  statics().debugHost = std::move(host);
}

CustomDispatcher RealTimeLog::customDispatcher() {
  return statics().s_customDispatcher;
}

void RealTimeLog::SetCustomDispatcher(CustomDispatcher dispatcher) {
  statics().s_customDispatcher = std::move(dispatcher);
}

// With save, the given list replaces the stored one and alone decides; without it, the given
// entries are added to the stored ones. For example, saving "7" and "ann" stores "7|ann" and
// connects a user whose last id is 7 or whose last name is ann. True means that an attempt was
// started, not that it succeeded.
bool RealTimeLog::tryConnect(const std::optional<std::vector<std::string>>& online, bool save) {
  std::vector<std::string> list;
  if (save) {
    LocalStorage::SetValue(kOnlineListKey, online ? Join(*online, '|') : std::string());
  } else if (const auto stored = LocalStorage::GetValue(kOnlineListKey)) {
    list = Split(*stored, '|');
  }
  if (online) list.insert(list.end(), online->begin(), online->end());
  // An empty entry would match a user whose id or name is empty.
  std::erase(list, std::string());
  // Saving an empty list ends the current connection. A list that merely lacks this user leaves it
  // as it is.
  if (list.empty() && save) Close();

  const std::optional<std::string> userId = LocalStorage::GetValue(kLastUserIdKey);
  const std::optional<std::string> userName = LocalStorage::GetValue(kLastUserNameKey);
  // A value that was never stored matches nothing.
  const auto watched = [&list](const std::optional<std::string>& value) {
    return value && std::ranges::find(list, *value) != list.end();
  };
  if (list.empty() || (!watched(userId) && !watched(userName))) return false;
  instance()->Connect(userId.value_or(""), userName, 1);
  return true;
}

bool RealTimeLog::DebugConnect() {
  LocalStorage::Read();
  const std::optional<std::string> enabled = LocalStorage::GetValue(kEnabledKey);
  if (!enabled || !ParseBoolean(*enabled)) return false;
  const std::string userId = Setting(kLastUserIdKey);
  if (!userId.empty()) {
    // The list holds the user's own id, so this does start a connection. The false returned next
    // only says that the random-token path was not taken.
    tryConnect(std::vector<std::string>{userId}, false);
    return false;
  }
  const std::string userName = Setting(kLastUserNameKey);
  std::string token = Setting(kDebugTokenKey);
  engine::Debug::Log(
      engine::Format("RealTimeLog.DebugConnect:DEBUG_RANDOM_TOKEN GetValue ={0}", token));
  if (token.empty()) {
    // Eight digits, saved at once so that later runs show up under the same token.
    token = std::to_string(engine::Random::Range(10000000, 99999999));
    LocalStorage::SetValue(kDebugTokenKey, token);
    engine::Debug::Log(engine::Format("DebugConnect:DEBUG_RANDOM_TOKEN SetValue={0}", token));
    LocalStorage::Save();
  }
  const std::string name = userName.empty() ? "debug" : userName;
  engine::Debug::Log(engine::Format("RealTimeLog.DebugConnect:token={0},name={1}", token, name));
  instance()->Connect(token, name, 1);
  return true;
}

// Replaces the current client. The returned operation finishes with true once connected, and with
// false for an unusable URL, a failed attempt or one replaced in the meantime.
std::shared_ptr<RealTimeLog::ConnectOperation> RealTimeLog::Connect(
    const std::string& token, const std::optional<std::string>& userName, int setting) {
  auto result = std::make_shared<ConnectOperation>();
  std::string server = Setting(kLastServerIdKey);
  if (server.empty()) server = "unknown";
  const std::string name = userName.value_or("un-login");
  nlohmann::ordered_json param = nlohmann::ordered_json::object();
  param["token"] = token;
  param["name"] = RemoteLogText::Base64(name);
  param["setting"] = std::to_string(setting);
  param["server"] = server;
  param["device"] = "unknown";

  // Taken once only: on a later call the current handler may already be the hook, and Disconnect
  // would then restore the hook itself.
  if (!statics().s_oldHandler) statics().s_oldHandler = engine::Debug::logHandler();

  // The replaced client is closed, and its loop and completions find themselves out of date.
  if (std::shared_ptr<Client> replaced = TakeClient()) {
    replaced->CloseAsync(websocket::kNormalClosure, kCloseReason);
    Retire(std::move(replaced));
  }

  // The token travels twice, as a query value and inside param, whose JSON must be percent-encoded
  // to fit in a URL.
  const std::string url = RELEASE_HOST() +
                          "?connectType=push&token=" + RemoteLogText::PercentEncode(token) +
                          "&setting=" + RemoteLogText::PercentEncode(std::to_string(setting)) +
                          "&param=" + RemoteLogText::PercentEncode(RemoteLogText::Compact(param));
  websocket::WebSocketOptions options;
  // The limit that counts is the engine-time one below; the client's own only backs it up.
  options.connectTimeout = std::chrono::milliseconds(int(kConnectLimitSeconds * 1000) + 5000);
  options.maxMessageSize = kMaxMessageSize;
  std::shared_ptr<Client> client;
  try {
    client = std::make_shared<Client>(url, options);
  } catch (const std::invalid_argument&) {
    // The parser's text names the URL, which holds the endpoint.
    engine::Debug::LogWarning(
        "[RealTimeLog.ConnectAsync] Exception: the endpoint is not a ws or wss URL");
    // The earlier client is already gone at this point, so a bad endpoint leaves none connected.
    result->Finish(false);
    return result;
  }

  std::uint64_t generation = 0;
  {
    // Client and number change under one lock, so a reader never pairs this client with another
    // generation.
    std::lock_guard lock(lock_);
    _client = client;
    generation = ++generation_;
    clientSet_ = true;
  }
  engine::Engine* engine = engine::Engine::TryCurrent();
  // Registered before the connect starts, because the completion needs the step's id to remove it.
  const int limitStep = WatchConnectLimit(generation);
  client->ConnectAsync()->OnCompleted([this, generation, token, name, setting, result, engine,
                                       limitStep](const Client::Operation& connect) {
    // The step id means something only to the engine that issued it, so nothing is removed if that
    // engine is gone or another has taken its place.
    if (engine && engine::Engine::TryCurrent() == engine) engine->RemoveFrameStep(limitStep);
    // A replaced attempt ends quietly, without a warning about a client that is no longer in use.
    if (!IsCurrent(generation)) {
      result->Finish(false);
      return;
    }
    if (connect.succeeded()) {
      OnConnected(generation, token, name, setting, result);
      return;
    }
    const websocket::WebSocketError& error = *connect.error();
    switch (error.kind) {
      case ErrorKind::Failure:
        // Written to stderr as well, which does not pass through the log handler.
        std::fprintf(stderr, "WebSocket connection error: %s\n", error.message.c_str());
        OnConnectFailed(generation, "WebSocketException", error.message);
        break;
      case ErrorKind::Cancelled:
        OnConnectFailed(generation, "OperationCanceledException", error.message);
        break;
      case ErrorKind::Timeout:
        OnConnectFailed(generation, "TimeoutException", error.message);
        break;
      default:
        OnConnectFailed(generation, "Exception", error.message);
        break;
    }
    result->Finish(false);
  });
  return result;
}

// Checks the engine's real time in a frame step and cancels the attempt when the limit passes.
// Returns the step's id for removal, or 0 without an engine, where only the client's own timeout
// applies.
int RealTimeLog::WatchConnectLimit(std::uint64_t generation) {
  engine::Engine* engine = engine::Engine::TryCurrent();
  if (!engine) return 0;
  const double deadline = engine::Time::realtimeSinceStartup() + kConnectLimitSeconds;
  return engine->AddFrameStep(engine::FramePhase::BeforeUpdate,
                              [this, generation, deadline, cancelled = false]() mutable {
                                if (cancelled || engine::Time::realtimeSinceStartup() < deadline)
                                  return;
                                // The step keeps running until the completion removes it, so the
                                // flag limits it to one cancel.
                                cancelled = true;
                                // Null once the client was replaced, so a late deadline cannot
                                // cancel its successor.
                                if (std::shared_ptr<Client> client = CurrentClient(generation))
                                  client->CancelConnect();
                              });
}

void RealTimeLog::OnConnected(std::uint64_t generation, const std::string& token,
                              const std::string& name, int setting,
                              const std::shared_ptr<ConnectOperation>& result) {
  // Receiving starts first, since nothing is forwarded until the viewer has sent its match
  // command.
  ReceiveNext(generation);
  HookDebugLog();
  engine::Debug::LogWarning(
      engine::Format("[RealTimeLog.Connect] connect success: token={0}, userName={1}, setting={2}",
                     token, name, setting));
  result->Finish(true);
}

void RealTimeLog::OnConnectFailed(std::uint64_t generation, const std::string& kind,
                                  const std::string& message) {
  // Only a WebSocket error drops the client; after the others it stays, unconnected.
  if (kind == "WebSocketException") DropClient(generation);
  // After a drop the gate is already shut, so this warning is not queued for the client that just
  // failed.
  engine::Debug::LogWarning(engine::Format("[RealTimeLog.ConnectAsync] {0}: {1}", kind, message));
}

void RealTimeLog::Disconnect() {
  // Taken before anything else, so that its completions are out of date and the lines logged below
  // are not forwarded. Without a client nothing happens, and an installed hook stays in place.
  std::shared_ptr<Client> client = TakeClient();
  if (!client) return;
  Statics& state = statics();
  if (state.s_oldHandler) engine::Debug::SetLogHandler(state.s_oldHandler);
  // Lets the next successful connection install the hook again.
  state.s_hookFinish = false;
  client->CloseAsync(websocket::kNormalClosure, kCloseReason);
  Retire(std::move(client));
  engine::Debug::LogWarning("[RealTimeLog.Disconnect] close complete!");
}

void RealTimeLog::Close() {
  // Reads the pointer directly, so that closing does not create an instance.
  if (RealTimeLog* existing = s_instance.load()) existing->Disconnect();
}

// Tells whether a client is set, which covers an open connection as well as one still being made
// or one whose attempt was cancelled.
bool RealTimeLog::isConnecting() {
  RealTimeLog* existing = s_instance.load();
  return existing != nullptr && existing->clientSet_.load();
}

void RealTimeLog::HookDebugLog() {
  // After a dropped client the hook is still installed, and wrapping again would put it around
  // itself.
  if (statics().s_hookFinish) return;
  statics().s_hookFinish = true;
  engine::Debug::SetLogHandler(std::make_shared<CustomLogHandler>(engine::Debug::logHandler()));
}

// A flag of 0 or less asks only for a matched client. Otherwise it must share a bit with the
// setting: with setting 6, flag 2 passes and flag 1 does not.
bool RealTimeLog::sendEnabled(int flag) const {
  return clientSet_.load() && _match.load() && (flag <= 0 || (flag & _setting.load()) != 0);
}

void RealTimeLog::sendLog(const std::string& logType, const std::string& logStr,
                          const std::string& data, const std::string& param) {
  if (!clientSet_.load() || !_match.load()) return;
  send(RemoteLogText::LogMessage(logStr, logType, data, param));
}

// Callable from any thread. Content is queued under the lock, then pumped directly on the main
// thread or by a task posted there.
void RealTimeLog::send(const std::string& content) {
  if (content.empty()) return;
  const bool onMainThread = engine::MainThread::IsCurrent();
  bool post = false;
  {
    std::lock_guard lock(lock_);
    // pending_ counts queued and in-flight messages together. At the limit the new content is
    // discarded, so a slow connection cannot grow the queue without end.
    if (pending_ >= kMaxPendingSends) return;
    ++pending_;
    queue_.push_back(content);
    // One posted pump empties the whole queue, so further lines from other threads need no task of
    // their own.
    if (!onMainThread && !pumpPosted_) post = pumpPosted_ = true;
  }
  if (onMainThread) {
    Pump();
  } else if (post) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (engine) {
      engine->PostToMainThread([this] {
        {
          std::lock_guard lock(lock_);
          // Cleared before pumping. If it were cleared afterwards, a line queued just after the
          // pump found the queue empty would post nothing and wait for some later send.
          pumpPosted_ = false;
        }
        Pump();
      });
    } else {
      std::lock_guard lock(lock_);
      // No task was posted, so the flag must not claim one. The content stays queued for the next
      // pump.
      pumpPosted_ = false;
    }
  }
}

// Takes one message at a time and releases the lock before sending, because a completion may run
// at once and OnSent locks again.
void RealTimeLog::Pump() {
  while (true) {
    std::string content;
    std::shared_ptr<Client> client;
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(lock_);
      if (queue_.empty()) return;
      content = std::move(queue_.front());
      queue_.pop_front();
      client = _client;
      generation = generation_;
    }
    // The open test as each send starts: a send into a broken connection would only warn, and
    // the warning would be sent in turn.
    if (!client || client->readyState() != websocket::ReadyState::Open) {
      std::lock_guard lock(lock_);
      // The message is discarded, not kept for a later connection, and its place under the limit
      // is given back.
      --pending_;
      continue;
    }
    client->SendTextAsync(content)->OnCompleted(
        [this, generation, content](const Client::Operation& sent) {
          OnSent(generation, sent, content);
        });
  }
}

template <class Sent>
void RealTimeLog::OnSent(std::uint64_t generation, const Sent& sent, const std::string& content) {
  {
    // Comes before the early returns: a count left behind by failed or outdated sends would fill
    // the limit, and send would then discard everything.
    std::lock_guard lock(lock_);
    --pending_;
  }
  if (sent.succeeded() || !IsCurrent(generation)) return;
  const websocket::WebSocketError& error = *sent.error();
  const char* kind = "Exception";
  switch (error.kind) {
    // Silent, because a warning about a closed connection would itself be a line to forward.
    case ErrorKind::NotOpen:
      return;
    case ErrorKind::Failure:
      kind = "WebSocketException";
      // Dropped before the warning below, so that the warning does not go to the broken client.
      DropClient(generation);
      break;
    case ErrorKind::Closed:
      kind = "ObjectDisposedException";
      break;
    case ErrorKind::Cancelled:
      kind = "OperationCanceledException";
      break;
    case ErrorKind::Timeout:
      break;
  }
  engine::Debug::LogWarning(engine::Format("[RealTimeLog.SendAsync] {0}: {1}, content={2}", kind,
                                           error.message, content));
}

void RealTimeLog::OnComponentShow(const std::string& packageName,
                                  const std::string& componentName) {
  if (RealTimeLog* existing = s_instance.load()) {
    existing->SendComponentEvent(packageName, componentName, "show");
  }
}

void RealTimeLog::OnComponentClose(const std::string& packageName,
                                   const std::string& componentName) {
  if (RealTimeLog* existing = s_instance.load()) {
    existing->SendComponentEvent(packageName, componentName, "close");
  }
}

// Needs an open client, a match and the UI bit of the setting; otherwise the event is discarded
// before any text is built.
void RealTimeLog::SendComponentEvent(const std::string& packageName,
                                     const std::string& componentName, const char* state) {
  // A copy taken under the lock keeps the client alive while its state is read.
  std::shared_ptr<Client> client;
  {
    std::lock_guard lock(lock_);
    client = _client;
  }
  if (!client || client->readyState() != websocket::ReadyState::Open || !_match.load() ||
      (_setting.load() & int(ConsoleLogType::UI)) == 0) {
    return;
  }
  // Keys keep the order they are added in. A window Main of package Bag gives msg "Bag.Main", type
  // "ui" and param "show" or "close".
  nlohmann::ordered_json event = nlohmann::ordered_json::object();
  event["msg"] = packageName + "." + componentName;
  event["type"] = "ui";
  event["param"] = state;
  send(RemoteLogText::Compact(event));
}

// Runs inside the log call of whichever thread is logging. The relaxed reads are only a cheap
// first filter, since sendLog tests both flags again.
void RealTimeLog::ForwardLine(engine::LogType type, const std::string& message) {
  RealTimeLog* existing = s_instance.load();
  // The gate comes before any formatting: most lines are not watched.
  if (existing == nullptr || !existing->clientSet_.load(std::memory_order_relaxed) ||
      !existing->_match.load(std::memory_order_relaxed)) {
    return;
  }
  try {
    existing->sendLog(RemoteLogText::ConsoleType(type), RemoteLogText::Line(type, message), "", "");
  } catch (const std::exception&) {
    // Only memory can run out here; the line is lost and the caller's log goes on.
  }
}

// Null when the generation is out of date or no client is set. The returned reference keeps the
// client alive after the lock is released.
std::shared_ptr<RealTimeLog::Client> RealTimeLog::CurrentClient(std::uint64_t generation) const {
  std::lock_guard lock(lock_);
  return generation == generation_ ? _client : nullptr;
}

bool RealTimeLog::IsCurrent(std::uint64_t generation) const {
  std::lock_guard lock(lock_);
  return generation == generation_ && _client != nullptr;
}

// Raises the generation even when there was no client. Closing and retiring are left to the
// caller, outside the lock.
std::shared_ptr<RealTimeLog::Client> RealTimeLog::TakeClient() {
  std::shared_ptr<Client> client;
  {
    std::lock_guard lock(lock_);
    client = std::move(_client);
    _client.reset();
    ++generation_;
    clientSet_ = false;
  }
  return client;
}

// Acts only for the generation that failed. If client 4 is replaced, TakeClient moves to 5 and
// Connect to 6, so a late error of 4 cannot remove the new client. Unlike Disconnect, it sends no
// close and leaves the log handler in place.
void RealTimeLog::DropClient(std::uint64_t generation) {
  std::shared_ptr<Client> client;
  {
    std::lock_guard lock(lock_);
    if (generation != generation_) return;
    client = std::move(_client);
    _client.reset();
    ++generation_;
    clientSet_ = false;
  }
  Retire(std::move(client));
}

// Receives that are already complete are handled in the loop, so a burst of waiting messages does
// not deepen the stack. Only a pending one continues through its completion.
void RealTimeLog::ReceiveNext(std::uint64_t generation) {
  while (std::shared_ptr<Client> client = CurrentClient(generation)) {
    std::shared_ptr<Client::ReceiveOperation> receive = client->ReceiveAsync();
    if (!receive->IsDone()) {
      receive->OnCompleted([this, generation](const Client::ReceiveOperation& received) {
        if (OnReceived(generation, received)) ReceiveNext(generation);
      });
      return;
    }
    if (!OnReceived(generation, *receive)) return;
  }
}

// Returns whether to go on receiving: false after a failed receive or once the generation is out
// of date. Messages that are not text are skipped.
template <class Received>
bool RealTimeLog::OnReceived(std::uint64_t generation, const Received& received) {
  if (!IsCurrent(generation)) return false;
  if (!received.succeeded()) {
    OnError(received.error()->message);
    return false;
  }
  if (received.result().kind == websocket::MessageKind::Text) {
    // A failing command is reported, and the loop goes on: a deaf client would stay connected.
    try {
      OnMessageReceived(std::string(received.result().text()));
    } catch (const std::exception& error) {
      OnError(error.what());
    }
  }
  // Asked again, because the command just handled may have closed or replaced the client.
  return IsCurrent(generation);
}

void RealTimeLog::OnError(const std::string& message) {
  engine::Debug::LogError(engine::Format("RealTimeLog.onError:{0}", message));
  // Sent under its own type as well, though only to a matched viewer.
  sendLog("console.error", message, "", "");
}

void RealTimeLog::OnMessageReceived(const std::string& text) {
  // Parsing without exceptions turns malformed text into a discarded value, which is no array and
  // so is ignored. A message reads as type, msg, data and param, in that order.
  const nlohmann::ordered_json message = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!message.is_array()) return;
  const std::string type = Element(message, 0);
  if (type == "keepalive") return;
  const std::string msg = Element(message, 1);
  const std::string data = Element(message, 2);
  const std::string param = Element(message, 3);
  // Runs before the dispatcher, which therefore sees the new match and setting. If it throws, the
  // dispatcher is skipped for this message.
  disposeMsg(type, msg, data, param);
  // A copy, so that a dispatcher replacing itself during the call does not destroy the function
  // being run.
  if (CustomDispatcher dispatcher = statics().s_customDispatcher) {
    dispatcher(type, msg, data, param);
  }
  if (!_match.load()) {
    engine::Debug::Log(
        engine::Format("[RealTimeLog.OnMessageReceived] UnMatch: type:{0}, msg:{1}", type, msg));
  }
}

void RealTimeLog::disposeMsg(const std::string& type, const std::string& msg,
                             const std::string& data, const std::string& param) {
  if (type == "match") {
    // Any other text withdraws the match and stops forwarding, while the connection stays open.
    _match = msg == "match";
    engine::Debug::LogWarning(engine::Format("RealTimeLog:Match:{0}", _match.load()));
  } else if (type == "setting") {
    // Parsed before it is assigned, so a bad value throws and the earlier setting stays.
    _setting = ParseSetting(param);
    engine::Debug::Log(engine::Format("RealTimeLog:setting:{0}", param));
  } else if (type == "caches.game" && msg == "sync") {
    AnswerSync();
  } else if (type == "caches.game" && msg == "read") {
    AnswerRead(data);
  }
}

void RealTimeLog::ResetForTests() {
  RealTimeLog* existing = s_instance.load();
  if (existing != nullptr) {
    // TakeClient locks for itself, so it has to run before the lock below is taken.
    Retire(existing->TakeClient());
    std::lock_guard lock(existing->lock_);
    // What is in flight still completes, and counts itself out then.
    existing->pending_ -= int(existing->queue_.size());
    existing->queue_.clear();
    existing->pumpPosted_ = false;
    existing->_match = false;
    existing->_setting = 1;
  }
  // The handler goes back first, since the next line forgets it along with the hosts, the hook
  // flag and the dispatcher.
  if (statics().s_oldHandler) engine::Debug::SetLogHandler(statics().s_oldHandler);
  statics() = Statics();
}

}  // namespace Mox::Dravel

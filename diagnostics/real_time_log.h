#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/framework_delegates.h"
#include "platform/engine/log.h"

namespace websocket {
class AwaitableWebSocket;
}

namespace Mox::Dravel {

// Streams the client's log to the remote log service while someone watches this player. Once
// the service has matched the client, every engine log line (any thread) goes out as one JSON
// text message; the service's commands are acted on as they arrive.
//
// Connecting, receiving and the commands run on the main thread. Log lines from other threads
// are queued and sent by the main thread, so only the main thread touches, replaces and destroys
// a client; the connection state the log hook reads is atomic.
class RealTimeLog {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.RealTimeLog";

  static constexpr const char* kLastUserIdKey = "LAST_USER_ID";
  static constexpr const char* kLastUserNameKey = "LAST_USER_NAME";
  static constexpr const char* kLastServerIdKey = "LAST_SELECT_SERVER_ID";
  static constexpr const char* kEnabledKey = "REALTIME_LOG_ENABLED";
  static constexpr const char* kDebugTokenKey = "DEBUG_RANDOM_TOKEN";
  static constexpr const char* kOnlineListKey = "connect_online_list";

  static constexpr double kConnectLimitSeconds = 10;
  // Lines waiting for, or in, a send; more are dropped.
  static constexpr int kMaxPendingSends = 1024;
  static constexpr std::size_t kMaxMessageSize = 1024 * 1024;
  static constexpr const char* kCloseReason = "Closing the connection.";

  // What Connect answers: done once the connection opened (true) or failed (false). Main
  // thread; routines may co_await it.
  class ConnectOperation {
   public:
    bool IsDone() const { return done_; }
    bool result() const { return result_; }

   private:
    friend class RealTimeLog;
    void Finish(bool opened) {
      if (done_) return;
      done_ = true;
      result_ = opened;
    }
    bool done_ = false;
    bool result_ = false;
  };

  static RealTimeLog* instance();

  // The service endpoint, from "diagnostics_config.json" until scripts replace it; "" when
  // not configured.
  static std::string RELEASE_HOST();
  static void SetRELEASE_HOST(std::string host);
  static std::string DEBUG_HOST();
  static void SetDEBUG_HOST(std::string host);
  static CustomDispatcher customDispatcher();
  static void SetCustomDispatcher(CustomDispatcher dispatcher);

  // Connects when the last user is among the watched ids or names.
  static bool tryConnect(const std::optional<std::vector<std::string>>& online, bool save);
  // Connects with the settings store's debug switch.
  static bool DebugConnect();
  // A userName of none connects as "un-login". A connect in progress or a client already there
  // is closed first, and nothing of it acts any more.
  std::shared_ptr<ConnectOperation> Connect(const std::string& token,
                                            const std::optional<std::string>& userName,
                                            int setting);
  void Disconnect();
  static void Close();
  static bool isConnecting();
  static void HookDebugLog();

  bool sendEnabled(int flag) const;
  // Sent only while a client is set and matched; any thread.
  void sendLog(const std::string& logType, const std::string& logStr, const std::string& data,
               const std::string& param);
  // One text message; dropped unless the client is open as its send starts. Any thread.
  void send(const std::string& content);
  static void OnComponentShow(const std::string& packageName, const std::string& componentName);
  static void OnComponentClose(const std::string& packageName, const std::string& componentName);

  // One engine log entry, from the log hook: any thread, never throws.
  static void ForwardLine(engine::LogType type, const std::string& message);

  // Lets go of the scripts' dispatcher, before its Lua state closes.
  static void ResetLuaEnv() { SetCustomDispatcher(nullptr); }
  // Drops the instance's connection, hook and state. Tests only, with the engine running.
  static void ResetForTests();

 private:
  using Client = websocket::AwaitableWebSocket;

  RealTimeLog() = default;

  std::shared_ptr<Client> CurrentClient(std::uint64_t generation) const;
  bool IsCurrent(std::uint64_t generation) const;
  // Takes the client out, so that nothing of it acts any more; answers it for closing.
  std::shared_ptr<Client> TakeClient();
  void DropClient(std::uint64_t generation);
  void SendComponentEvent(const std::string& packageName, const std::string& componentName,
                          const char* state);

  // The frame step that cancels the connect once its limit has passed in engine real time.
  int WatchConnectLimit(std::uint64_t generation);
  void OnConnected(std::uint64_t generation, const std::string& token, const std::string& name,
                   int setting, const std::shared_ptr<ConnectOperation>& result);
  void OnConnectFailed(std::uint64_t generation, const std::string& kind,
                       const std::string& message);

  void ReceiveNext(std::uint64_t generation);
  // False once the loop must end.
  template <class Received>
  bool OnReceived(std::uint64_t generation, const Received& received);
  void OnError(const std::string& message);
  void OnMessageReceived(const std::string& text);
  void disposeMsg(const std::string& type, const std::string& msg, const std::string& data,
                  const std::string& param);
  void AnswerSync();
  void AnswerRead(const std::string& name);

  void Pump();
  template <class Sent>
  void OnSent(std::uint64_t generation, const Sent& sent, const std::string& content);

  mutable std::mutex lock_;
  std::shared_ptr<Client> _client;
  std::uint64_t generation_ = 0;
  std::deque<std::string> queue_;
  int pending_ = 0;
  bool pumpPosted_ = false;

  std::atomic<bool> clientSet_{false};
  std::atomic<bool> _match{false};
  std::atomic<int> _setting{1};
};

}  // namespace Mox::Dravel

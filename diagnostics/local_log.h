#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/framework_delegates.h"
#include "core/mono_singleton.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

// Keeps the engine log of each run in one of ten files "1.log" to "10.log" under the write path
// "log/", the oldest reused, and lets scripts follow the engine log and copy a log file to the
// clipboard. Lives on "PersistRoot". Main thread only: the engine raises its log event only for
// lines logged there.
class LocalLog : public MonoSingleton<LocalLog> {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.LocalLog";
  static constexpr int MAX_LOG_COUNT = 10;
  static constexpr const char* kLastLogIdKey = "__last_log_id__";
  static constexpr const char* kBadLastLogId =
      "LocalLog: __last_log_id__ is not a decimal number; counted as missing";

  // Chooses the next file and records the main thread's log lines into it.
  void Start() override;
  // Appends what was recorded since the last frame.
  void Update() override;

  const std::string& logPath() const { return _logPath; }
  int GetLogHistoryCount() const;
  std::string GetLogPath(int index) const;
  // Only a file in the log folder: the clipboard is shared with every other app.
  bool CopyLogContent(const std::string& logPath) const;

  // Each script function is subscribed once, however often it is attached.
  static void AttachLuaLog(LuaLog handler);
  static void DettachLuaLog(const LuaLog& handler);

  // Lets go of the scripts' handlers, before their Lua state closes.
  static void ResetLuaEnv();
  // Forgets the recorded lines, the subscriptions and the scripts' handlers. Tests only.
  static void ResetForTests();

 private:
  void GenerateLogPath();
  static void HandleLog(const std::string& condition, const std::string& stackTrace,
                        engine::LogType type);
  void WriteRecorded();

  std::string _logRootPath;
  std::string _logPath;

  static inline std::vector<std::string> _logContentList;
  static inline std::vector<std::pair<LuaLog, int>> s_logDict;
  static inline int s_handleLogSubscription = 0;
};

}  // namespace Mox::Dravel

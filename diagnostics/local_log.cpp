/*
 * Queues engine log lines in memory and appends them to a numbered file from the frame update.
 * Start picks the file from the stored id and subscribes HandleLog, which only queues; Update
 * hands the queue to WriteRecorded, which takes a line off once it has been written. The queue and
 * the subscriptions are static and outlive an instance, while the paths belong to the instance.
 * Script handlers are separate subscriptions to the same engine event and play no part in the
 * file.
 */
#include "diagnostics/local_log.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/file_util.h"
#include "core/local_storage.h"
#include "core/platform_interface.h"
#include "platform/engine/clipboard.h"
#include "platform/lua/lua_delegate.h"

namespace Mox::Dravel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Accepts surrounding blanks and one leading '+'. Other trailing text, or a value outside 32 bits,
// gives nullopt. The result is widened so that the caller can add to 2147483647 without overflow.
std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void LocalLog::Start() {
  // The store must be read before the id is looked up in it.
  LocalStorage::Read();
  GenerateLogPath();
  // A second start moves to a further file; its lines are still recorded once.
  if (s_handleLogSubscription == 0) {
    s_handleLogSubscription = engine::Debug::AddLogMessageReceived(&LocalLog::HandleLog);
  }
}

void LocalLog::GenerateLogPath() {
  int n = 1;
  if (const std::optional<std::string> last = LocalStorage::GetValue(kLastLogIdKey)) {
    if (const std::optional<std::int64_t> value = ParseDecimal(*last)) {
      // The remainder is made non-negative before 1 is added: 9 gives 10, 10 wraps to 1, and -15
      // goes through -5 and 5 to 6.
      n = int(((*value + MAX_LOG_COUNT) % MAX_LOG_COUNT + MAX_LOG_COUNT) % MAX_LOG_COUNT) + 1;
    } else {
      engine::Debug::LogWarning(kBadLastLogId);
    }
  }
  PlatformInterface* paths = PlatformInterface::instance();
  _logRootPath = paths ? paths->GetWritePath("log/") : std::string("log/");
  std::error_code error;
  fs::create_directories(_logRootPath, error);
  // Saved before any line is written, so a run that ends early still uses up its number.
  LocalStorage::SetValue(kLastLogIdKey, std::to_string(n));
  LocalStorage::Save();
  _logPath = GetLogPath(n);
  // The name may still hold an earlier run, and WriteRecorded appends, so it would continue that
  // text.
  fs::remove(_logPath, error);
}

void LocalLog::HandleLog(const std::string& condition, const std::string& stackTrace,
                         engine::LogType type) {
  _logContentList.push_back(condition);
  if (type == engine::LogType::Error || type == engine::LogType::Exception) {
    _logContentList.push_back(stackTrace);
  }
}

void LocalLog::Update() {
  if (_logContentList.empty() || _logPath.empty()) return;
  try {
    WriteRecorded();
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
}

void LocalLog::WriteRecorded() {
  // A copy, because the loop erases from the list. Each line leaves it only after a good flush, so
  // a failure keeps that line and the ones behind it for the next frame.
  const std::vector<std::string> entries = _logContentList;
  std::error_code error;
  // Tested before the open, which would itself create the missing file.
  const bool fresh = !fs::exists(_logPath, error) || fs::file_size(_logPath, error) == 0;
  std::ofstream out(_logPath, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("LocalLog: cannot open " + _logPath + " for appending");
  if (fresh) out << kByteOrderMark;
  for (const std::string& entry : entries) {
    out << entry << '\n';
    out.flush();
    if (!out) throw std::runtime_error("LocalLog: cannot write " + _logPath);
    _logContentList.erase(_logContentList.begin());
  }
}

int LocalLog::GetLogHistoryCount() const {
  int count = 0;
  for (int index = 1; index <= MAX_LOG_COUNT; ++index) {
    // The current run counts only once its first line is written, since GenerateLogPath removes
    // the file.
    if (FileUtil::Exists(GetLogPath(index))) ++count;
  }
  return count;
}

std::string LocalLog::GetLogPath(int index) const {
  return _logRootPath + "/" + std::to_string(index) + ".log";
}

bool LocalLog::CopyLogContent(const std::string& logPath) const {
  if (_logRootPath.empty() || !FileUtil::Exists(logPath)) return false;
  std::error_code error;
  fs::path folder = fs::weakly_canonical(_logRootPath, error);
  // The root ends in '/', which can leave an empty last component that parent_path of the file
  // would not match.
  if (!folder.has_filename()) folder = folder.parent_path();
  const fs::path file = fs::weakly_canonical(logPath, error);
  if (error || file.parent_path() != folder) return false;
  std::optional<std::string> text = FileUtil::LoadFileByPath(file.string());
  if (!text) return false;
  if (text->starts_with(kByteOrderMark)) text->erase(0, kByteOrderMark.size());
  engine::Clipboard::SetSystemCopyBuffer(std::move(*text));
  return true;
}

void LocalLog::AttachLuaLog(LuaLog handler) {
  if (!handler) return;
  // Attaching again replaces the earlier subscription, so one line never reaches the same function
  // twice.
  DettachLuaLog(handler);
  const int id = engine::Debug::AddLogMessageReceived(
      [handler](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
        handler(condition, stackTrace, int(type));
      });
  s_logDict.emplace_back(std::move(handler), id);
}

void LocalLog::DettachLuaLog(const LuaLog& handler) {
  // The predicate also unsubscribes: the id is lost once the entry is erased.
  std::erase_if(s_logDict, [&handler](const std::pair<LuaLog, int>& entry) {
    if (!lua::SameFunction(entry.first, handler)) return false;
    engine::Debug::RemoveLogMessageReceived(entry.second);
    return true;
  });
}

void LocalLog::ResetLuaEnv() {
  for (const auto& [handler, id] : s_logDict) engine::Debug::RemoveLogMessageReceived(id);
  s_logDict.clear();
}

void LocalLog::ResetForTests() {
  ResetLuaEnv();
  if (s_handleLogSubscription != 0) {
    engine::Debug::RemoveLogMessageReceived(s_handleLogSubscription);
  }
  s_handleLogSubscription = 0;
  _logContentList.clear();
}

}  // namespace Mox::Dravel

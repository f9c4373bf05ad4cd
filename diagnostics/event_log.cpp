/*
 * Collects event lines in memory and appends them to a text file in the persistent data folder.
 * Awake publishes the instance and moves an oversized file to the backup before new lines arrive;
 * LogEvent writes the list out once it grows past a limit, and UploadLog hands the file to the
 * issue reporter. File errors are caught in the public methods and logged, so a full disk or a bad
 * name does not stop the caller.
 */
#include "diagnostics/event_log.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "core/file_util.h"
#include "core/relative_path.h"
#include "diagnostics/issue_request.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTimePattern = "MM-dd-HH:mm:ss";

}  // namespace

// File names are fields that can be changed, so they are checked on each use; a name with a folder
// part could lead outside the data folder. It throws, so callers keep the call inside their try
// block.
std::string EventLog::PathOf(const std::string& name) {
  if (!RelativePath::IsSingleName(name)) {
    throw std::invalid_argument("EventLog: a log file name must be a single name");
  }
  return engine::Application::persistentDataPath() + "/" + name;
}

void EventLog::Awake() {
  Instance = this;
  Rotate();
}

void EventLog::Rotate() {
  try {
    const std::string path = PathOf(logFileName);
    const std::string backup = PathOf(backupLogFileName);
    // A file of exactly the limit stays; one byte more moves it.
    if (!FileUtil::Exists(path) || fs::file_size(path) <= kRotateAbove) return;
    // One backup is kept: the previous one is dropped before the rename.
    if (FileUtil::Exists(backup)) fs::remove(backup);
    fs::rename(path, backup);
    engine::Debug::Log("Renamed file: " + logFileName + " to " + backupLogFileName);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
}

void EventLog::LogEvent(const std::string& eventStr, bool addTimeStamp) {
  std::string line;
  if (addTimeStamp) {
    line = engine::LocalClock::Format(engine::LocalClock::Now(), kTimePattern) + ":";
  }
  // With a stamp a line reads like "05-17-09:30:00:42:boss", where 42 is frameTick; without one it
  // is "42:boss".
  line += std::to_string(frameTick) + ":" + eventStr;
  eventList.push_back(std::move(line));
  if (eventList.size() <= kFlushAbove) return;
  try {
    Append(eventList);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
  // Also reached after a failed append, so the list cannot grow without end while the file is
  // unwritable.
  eventList.clear();
}

void EventLog::DumpEvents() {
  try {
    Append(eventList);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
}

void EventLog::Append(const std::vector<std::string>& lines) {
  const std::string path = PathOf(logFileName);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  for (const std::string& line : lines) out << line << '\n';
  // Streams do not throw by default, and buffered data may fail only when written; flushing first
  // lets the check below see it.
  out.flush();
  if (!out) throw std::runtime_error("EventLog: cannot append to " + logFileName);
}

void EventLog::ClearLog() {
  try {
    const std::string path = PathOf(logFileName);
    if (FileUtil::Exists(path)) fs::remove(path);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
}

void EventLog::UploadLog() {
  IssueRequest* reporter = IssueRequest::GetInstance();
  if (reporter == nullptr) return;
  std::vector<FileData> files;
  try {
    const std::string path = PathOf(logFileName);
    if (FileUtil::Exists(path)) {
      // A missing or unreadable file adds no attachment, and the report goes on with its title and
      // text.
      if (const std::optional<std::string> text = FileUtil::LoadFileByPath(path)) {
        files.push_back({logFileName, std::vector<std::uint8_t>(text->begin(), text->end())});
      }
    }
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
  const std::string time = engine::LocalClock::Format(engine::LocalClock::Now(), kTimePattern);
  reporter->SetUploadFiles(std::move(files));
  reporter->SetTitle("战斗日志" + time);
  reporter->SetDesc("战斗日志见附件" + time);
  // Called last, once files, title and description are set.
  reporter->Test();
}

}  // namespace Mox::Dravel

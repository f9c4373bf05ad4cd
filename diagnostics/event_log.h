#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/local_clock.h"
#include "platform/engine/object.h"

namespace Mox::Dravel {

// A plain text log of the game events that scripts report, buffered and appended to
// "events.txt" in the persistent data folder, with one older generation kept once the file
// passes 2 MiB; the issue reporter can file it. Main thread only.
class EventLog : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "EventLog";
  static constexpr std::uintmax_t kRotateAbove = 2097152;
  static constexpr std::size_t kFlushAbove = 100;

  // The component created last, while it is alive.
  static EventLog* GetInstance() { return Instance.get(); }

  // Becomes the instance and rotates the file.
  void Awake() override;
  void Update() override { ++frameTick; }

  // Appends the whole buffer once it holds more than kFlushAbove lines.
  void LogEvent(const std::string& eventStr, bool addTimeStamp);
  // Appends the buffer, which keeps its lines.
  void DumpEvents();
  void ClearLog();
  // Files "events.txt" with the issue reporter; nothing without one.
  void UploadLog();

  static inline engine::Ref<EventLog> Instance;

  std::int64_t frameTick = 0;
  std::vector<std::string> eventList;
  engine::LocalDateTime startTime = engine::LocalClock::Now();
  engine::LocalDateTime endTime = startTime;
  // Single names directly in the persistent data folder.
  std::string logFileName = "events.txt";
  std::string backupLogFileName = "events.txt.1";

 private:
  // Throws for a name that is not a single safe name.
  static std::string PathOf(const std::string& name);
  void Rotate();
  void Append(const std::vector<std::string>& lines);
};

}  // namespace Mox::Dravel

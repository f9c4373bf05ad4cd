#include "platform/engine/routine_scheduler.h"

#include <algorithm>
#include <utility>

#include "platform/engine/component.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

Routine::Handle Innermost(Routine::Handle handle) {
  while (handle.promise().wait.kind == WaitKind::Child) handle = handle.promise().child;
  return handle;
}

void LogRoutineFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    Debug::LogException(exception);
  } catch (...) {
    Debug::LogException("unknown", "routine failed");
  }
}

// Whether the wait is over in this phase. Called once, so it is compiled into the frame loop.
bool Ready(RoutineWait& wait, bool endOfFrame) {
  switch (wait.kind) {
    case WaitKind::None:
      return !endOfFrame;
    case WaitKind::EndOfFrame:
      return endOfFrame;
    case WaitKind::NextFrame:
      return !endOfFrame && Time::frameCount() > wait.frame;
    case WaitKind::GameTime:
      return !endOfFrame && Time::time() >= wait.until;
    case WaitKind::RealTime:
      return !endOfFrame && Time::realtimeSinceStartup() >= wait.until;
    case WaitKind::Predicate:
      return !endOfFrame && wait.predicate();
    case WaitKind::Child:
      return false;
  }
  return false;
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

RoutineHandle RoutineScheduler::Start(Behaviour* host, Routine routine) {
  Record record{nextId_++, host, routine.Release()};
  record.handle.resume();
  if (record.handle.done() || !Alive(host)) {
    Finish(record);
  } else {
    records_.push_back(record);
  }
  return {record.id};
}

void RoutineScheduler::Finish(Record& record) {
  if (!record.handle) return;
  if (record.handle.done() && record.handle.promise().error) {
    LogRoutineFailure(record.handle.promise().error);
  }
  Drop(record);
}

void RoutineScheduler::Drop(Record& record) {
  // Cleared before the frame goes: its clean-up may stop routines, this one included.
  Routine::Handle handle = std::exchange(record.handle, {});
  dropped_ = true;
  handle.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  // Not in id order: a routine that starts another in its first segment is kept after it.
  for (Record& record : records_) {
    if (record.id == handle.id && record.handle) {
      Stop(record);
      return;
    }
  }
}

void RoutineScheduler::Stop(Record& record) {
  // A routine that stops itself finishes its segment first; its frame goes when it suspends.
  if (record.running) {
    record.stopped = true;
  } else {
    Drop(record);
  }
}

void RoutineScheduler::StopAll(const Behaviour* host) {
  // By index: a frame's clean-up may start routines, which moves the records.
  for (std::size_t index = 0; index < records_.size(); ++index) {
    if (records_[index].host == host && records_[index].handle) Stop(records_[index]);
  }
}

inline void RoutineScheduler::Step(std::size_t index, bool endOfFrame) {
  if (!records_[index].handle || records_[index].stopped) return;
  if (!Alive(records_[index].host)) {
    Finish(records_[index]);
    return;
  }
  Routine::Handle inner = Innermost(records_[index].handle);
  try {
    if (!Ready(inner.promise().wait, endOfFrame)) return;
  } catch (...) {
    inner.promise().error = std::current_exception();
    LogRoutineFailure(inner.promise().error);
    Finish(records_[index]);
    return;
  }
  RoutineWait& wait = inner.promise().wait;
  if (wait.kind == WaitKind::Predicate) wait.predicate = nullptr;
  wait.kind = WaitKind::None;
  records_[index].running = true;
  inner.resume();
  // A finished nested routine hands control back to its caller in the same phase.
  while (inner.done() && inner.promise().parent) {
    Routine::Handle parent = inner.promise().parent;
    parent.resume();
    inner = parent;
  }
  // The segment may have started routines: the vector may have moved.
  Record& record = records_[index];
  record.running = false;
  if (record.handle.done()) {
    Finish(record);
  } else if (record.stopped || !Alive(record.host)) {
    Drop(record);
  }
}

void RoutineScheduler::Resume(bool endOfFrame) {
  if (endOfFrame && !std::exchange(EndOfFrameRequests::pending, false)) return;
  const std::size_t existing = records_.size();
  for (std::size_t index = 0; index < existing; ++index) Step(index, endOfFrame);
  if (!std::exchange(dropped_, false)) return;
  std::erase_if(records_, [](const Record& record) { return !record.handle; });
}

void RoutineScheduler::Clear() {
  // Destroying a frame runs its clean-up, which may stop other routines: take them out first.
  std::vector<Record> records;
  records.swap(records_);
  dropped_ = false;
  for (Record& record : records) {
    if (record.handle) record.handle.destroy();
  }
}

int RoutineScheduler::count() const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                        [](const Record& record) { return bool(record.handle); }));
}

}  // namespace engine

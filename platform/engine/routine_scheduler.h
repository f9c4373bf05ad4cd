#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/routine.h"

namespace engine {

class Behaviour;

// Runs the frame-stepped routines of every host component. Main thread only.
class RoutineScheduler {
 public:
  ~RoutineScheduler();

  // Runs the first segment at once; keeps the routine when it suspends.
  RoutineHandle Start(Behaviour* host, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Behaviour* host);
  // Resumes every routine whose wait is over: the frame phase, or the end-of-frame phase.
  void Resume(bool endOfFrame);
  void Clear();
  int count() const;

 private:
  struct Record {
    std::uint64_t id;
    Behaviour* host;
    Routine::Handle handle;
    bool running = false;
    bool stopped = false;
  };

  void Finish(Record& record);
  void Stop(Record& record);
  // Destroys the record's frame; the record stays until the next compaction.
  void Drop(Record& record);
  void Step(std::size_t index, bool endOfFrame);

  std::vector<Record> records_;
  std::uint64_t nextId_ = 1;
  // Whether a frame went since the records were last compacted: most frames see none and skip
  // that pass.
  bool dropped_ = false;
};

}  // namespace engine

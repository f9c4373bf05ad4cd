/*
 * Steps the engine's directors once a frame and keeps their schedule alive through the frame step
 * that calls it. Remove and Step share a flag: while it is set, entries are blanked instead of
 * erased, so the loop's indices stay valid.
 */
#include "platform/sequencer/director_schedule.h"

#include <algorithm>
#include <exception>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/sequencer/director.h"

namespace sequencer {

std::shared_ptr<DirectorSchedule> DirectorSchedule::OfCurrentEngine() {
  // Weak, so the frame step's lambda is what keeps the schedule alive; once that is gone, the next
  // call makes another.
  static std::weak_ptr<DirectorSchedule> current;
  std::shared_ptr<DirectorSchedule> schedule = current.lock();
  if (schedule) return schedule;
  schedule = std::make_shared<DirectorSchedule>();
  engine::Engine::Current().AddFrameStep(engine::FramePhase::Sequencing,
                                         [schedule] { schedule->Step(); });
  current = schedule;
  return schedule;
}

void DirectorSchedule::Remove(Director* director) {
  auto found = std::find(directors_.begin(), directors_.end(), director);
  if (found == directors_.end()) return;
  if (stepping_) {
    *found = nullptr;
  } else {
    directors_.erase(found);
  }
}

void DirectorSchedule::Step() {
  const float deltaTime = engine::Time::deltaTime();
  stepping_ = true;
  // Directors added during the loop wait for the next frame. Indexing, unlike iterators, survives
  // a push_back that reallocates.
  const std::size_t count = directors_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Director* director = directors_[i];
    if (director == nullptr || director->destroyed() || !director->isActiveAndEnabled() ||
        director->state() != PlayState::Playing) {
      continue;
    }
    try {
      director->Step(deltaTime);
    } catch (const std::exception& error) {
      engine::Debug::LogException(error, director);
    }
  }
  stepping_ = false;
  std::erase(directors_, nullptr);
}

}  // namespace sequencer

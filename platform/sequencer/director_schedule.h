#pragma once

#include <memory>
#include <vector>

namespace sequencer {

class Director;

// The running engine's directors in creation order, stepped by one Sequencing frame step.
// The frame step owns the schedule, so it ends with its engine. Main thread only.
class DirectorSchedule {
 public:
  // The current engine's schedule, made with its frame step on first use.
  static std::shared_ptr<DirectorSchedule> OfCurrentEngine();

  void Add(Director* director) { directors_.push_back(director); }
  // Safe during the step: the place is emptied and dropped after it.
  void Remove(Director* director);

 private:
  void Step();

  std::vector<Director*> directors_;
  bool stepping_ = false;
};

}  // namespace sequencer

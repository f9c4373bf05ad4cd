#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace engine {

// Plays animation states by name. Here it only records what it was asked to play.
class Animator final : public Behaviour {
 public:
  void Play(const std::string& stateName) { playedStates_.push_back(stateName); }
  // The state played last; empty before the first Play.
  std::string currentState() const { return playedStates_.empty() ? "" : playedStates_.back(); }
  // Every state asked for, in order.
  const std::vector<std::string>& playedStates() const { return playedStates_; }

 private:
  std::vector<std::string> playedStates_;
};

}  // namespace engine

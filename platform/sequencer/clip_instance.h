#pragma once

#include <memory>

#include "platform/sequencer/clip_behaviour.h"

namespace sequencer {

class Graph;

// One clip as a director's graph plays it: its times and its behaviour. Owned by the graph.
class ClipInstance {
 public:
  ClipInstance(Graph& graph, std::unique_ptr<ClipBehaviour> behaviour)
      : graph_(&graph), behaviour_(std::move(behaviour)) {}

  // The director's time at this evaluation, less the clip's start.
  double localTime() const { return localTime_; }
  // The director's time at its previous evaluation, less the clip's start.
  double previousTime() const { return previousTime_; }
  double duration() const { return duration_; }
  Graph& graph() const { return *graph_; }
  // False once the graph is torn down.
  bool valid() const { return valid_; }
  ClipBehaviour* behaviour() const { return behaviour_.get(); }

 private:
  friend class Graph;
  friend class Director;

  Graph* graph_;
  std::unique_ptr<ClipBehaviour> behaviour_;
  double localTime_ = 0;
  double previousTime_ = 0;
  double duration_ = 0;
  bool valid_ = true;
};

}  // namespace sequencer

#pragma once

#include <memory>
#include <vector>

#include "platform/sequencer/clip_instance.h"

namespace sequencer {

class Director;

// The playing form of a director's sequence: its clip instances and one root node whose speed
// scales the director's advance. Owned by the director.
class Graph {
 public:
  struct RootNode {
    double speed = 1;
    bool valid = true;
  };

  explicit Graph(Director& resolver) : resolver_(&resolver) {}

  // The director that plays this graph.
  Director* resolver() const { return resolver_; }
  bool valid() const { return valid_; }
  // The resolver is playing.
  bool IsPlaying() const;
  int rootCount() const { return 1; }
  RootNode& root(int /*index*/ = 0) { return root_; }
  const RootNode& root(int /*index*/ = 0) const { return root_; }

  // For clip assets: a new instance carrying `behaviour`.
  ClipInstance& CreateInstance(std::unique_ptr<ClipBehaviour> behaviour);
  const std::vector<std::unique_ptr<ClipInstance>>& instances() const { return instances_; }

 private:
  friend class Director;

  Director* resolver_;
  bool valid_ = true;
  RootNode root_;
  std::vector<std::unique_ptr<ClipInstance>> instances_;
};

}  // namespace sequencer

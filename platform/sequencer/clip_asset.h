#pragma once

#include <memory>

#include "platform/engine/game_object.h"
#include "platform/sequencer/clip_instance.h"
#include "platform/sequencer/graph.h"

namespace sequencer {

// What a clip plays: made by full type name when a sequence asset loads, its fields set by
// name, then OnLoaded. Shared by every director that plays the sequence.
class ClipAsset : public std::enable_shared_from_this<ClipAsset> {
 public:
  virtual ~ClipAsset() = default;

  // After the fields are set.
  virtual void OnLoaded() {}
  // The instance for `graph`, owned by it (through Graph::CreateInstance); `owner` is the
  // director's object. The base one carries a behaviour that does nothing.
  virtual ClipInstance& CreateInstance(Graph& graph, engine::GameObject* owner);
};

}  // namespace sequencer

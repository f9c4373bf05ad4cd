#pragma once

#include <string>

#include "platform/engine/object.h"

namespace sequencer {

// A sequence as its authored JSON text; the director reads its tracks, clips and markers from
// it. Main thread only.
class SequenceAsset final : public engine::Object {
 public:
  SequenceAsset(std::string name, std::string json);

  const std::string& json() const { return json_; }

 private:
  std::string json_;
};

}  // namespace sequencer

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/json_fields.h"
#include "platform/engine/object.h"
#include "platform/reflect/registry.h"
#include "platform/sequencer/track.h"

namespace sequencer {

// A stream of a sequence: one per track, named by it, in track order.
struct Output {
  std::string name;
  std::shared_ptr<Track> track;
};

// A sequence: tracks of clips and markers over a duration. Read from its JSON form:
//   {"duration": 2,
//    "tracks": [{"type": "sequencer.SignalTrack", "name": "a", "fields": {...},
//                "clips": [{"name": "fade", "start": 0, "duration": 0.5,
//                           "asset": {"type": "full.Type.Name", "fields": {...}}}],
//                "markers": [{"time": 1, "signal": "final"}]}]}
// Tracks and clip assets are made by full name through the type registry and their fields set
// by name (json_fields.h: {"asset": KEY} is a catalogue asset); a clip without "asset" plays the
// base clip asset. A marker with "signal" emits the signal of that name. Without "duration" the
// sequence lasts to its latest clip end or marker. Main thread only.
class SequenceAsset final : public engine::Object {
 public:
  struct Loaded {
    SequenceAsset* asset = nullptr;
    std::string error;
  };

  SequenceAsset(std::string name, double duration, std::vector<std::shared_ptr<Track>> tracks);

  // A new engine object, or the error naming what does not fit (an unknown type, a field).
  static Loaded Load(std::string name, std::string_view jsonText,
                     const reflect::Registry& registry = reflect::Registry::Global(),
                     engine::AssetResolver resolveAsset = {});

  double duration() const { return duration_; }
  const std::vector<std::shared_ptr<Track>>& tracks() const { return tracks_; }
  std::vector<Output> outputs() const;

 private:
  double duration_;
  std::vector<std::shared_ptr<Track>> tracks_;
};

}  // namespace sequencer

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sequencer/clip_asset.h"
#include "platform/sequencer/signal_asset.h"

namespace sequencer {

// A stretch of a track: active while start <= time < end.
struct Clip {
  std::string displayName;
  double start = 0;
  double duration = 0;
  std::shared_ptr<ClipAsset> asset;

  double end() const { return start + duration; }
};

// A point on a track; one with a signal is an emitter of it.
struct Marker {
  double time = 0;
  std::shared_ptr<SignalAsset> signal;
};

// One line of a sequence: clips in authored order, markers in time order. Made by full type
// name when a sequence asset loads; the kinds below are the engine's own, content brings more.
class Track : public std::enable_shared_from_this<Track> {
 public:
  virtual ~Track() = default;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::vector<Clip>& clips() const { return clips_; }
  void AddClip(Clip clip) { clips_.push_back(std::move(clip)); }
  const std::vector<Marker>& markers() const { return markers_; }
  // Keeps the markers in time order; equal times in the order added.
  void AddMarker(Marker marker);

 private:
  std::string name_;
  std::vector<Clip> clips_;
  std::vector<Marker> markers_;
};

class ActivationTrack : public Track {};
class AnimationTrack : public Track {};
class AudioTrack : public Track {};
class ControlTrack : public Track {};
class SignalTrack : public Track {};

}  // namespace sequencer

#pragma once

namespace sequencer {

enum class EvaluationType { Evaluate = 0, Playback = 1 };
enum class PlayState { Paused = 0, Playing = 1 };

// What a clip behaviour is told about the frame it is called in. In playback a clip's local
// time moves by deltaTime × effectiveSpeed (multiplied as floats, then widened); Evaluate and
// the first step after Play or Resume report a delta of 0.
struct FrameInfo {
  EvaluationType evaluationType = EvaluationType::Playback;
  float deltaTime = 0;
  float effectiveSpeed = 1;
  PlayState effectivePlayState = PlayState::Playing;
};

}  // namespace sequencer

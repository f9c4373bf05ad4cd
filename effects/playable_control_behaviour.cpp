/*
 * Keeps a nested director in step with the clip that drives it. PrepareFrame passes on speed and
 * play state; ProcessFrame finds the director on the bound object when none is set, and corrects
 * its time when it has drifted. The flag _syncTime links them: OnPlay and PrepareFrame raise it
 * after a start or a jump, and ProcessFrame acts on it and lowers it.
 */
#include "effects/playable_control_behaviour.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

void PlayableControlBehaviour::Init(engine::TextAsset* effectAsset, bool isForbidden,
                                    sequencer::Director* parentDirector,
                                    sequencer::SequenceAsset* playableAsset) {
  _effectAsset = effectAsset;
  _isForbidden = isForbidden;
  _parentDirector = parentDirector;
  _playableAsset = playableAsset;
}

// Null as well when the director has no live sequence, so callers may use playableAsset() without
// a check of their own.
sequencer::Director* PlayableControlBehaviour::Driven() const {
  sequencer::Director* nested = director.get();
  return nested != nullptr && engine::Alive(nested->playableAsset()) ? nested : nullptr;
}

void PlayableControlBehaviour::OnDestroy(sequencer::ClipInstance& /*clip*/) {
  if (sequencer::Director* nested = Driven()) nested->Stop();
}

void PlayableControlBehaviour::OnPlay(sequencer::ClipInstance& /*clip*/,
                                      const sequencer::FrameInfo& /*info*/) {
  _syncTime = true;
  if (sequencer::Director* nested = Driven()) _assetDuration = nested->playableAsset()->duration();
}

void PlayableControlBehaviour::OnPause(sequencer::ClipInstance& /*clip*/,
                                       const sequencer::FrameInfo& info) {
  sequencer::Director* nested = Driven();
  if (nested == nullptr) return;
  // Playing means the playhead left the clip while the parent goes on.
  if (info.effectivePlayState == sequencer::PlayState::Playing) {
    nested->Pause();
  } else {
    nested->Stop();
  }
}

void PlayableControlBehaviour::PrepareFrame(sequencer::ClipInstance& clip,
                                            const sequencer::FrameInfo& info) {
  // Before ProcessFrame has found a director there is nothing to prepare.
  if (!director || _isForbidden) return;
  // An explicit evaluation may land at a time unrelated to the last frame, so the nested time is
  // set again without measuring the step.
  if (info.evaluationType == sequencer::EvaluationType::Evaluate) {
    _syncTime = true;
  } else if (DetectDiscontinuity(clip, info)) {
    _syncTime = true;
  }
  SyncSpeed(info.effectiveSpeed);
  SyncPlayState(clip.graph(), clip.localTime());
}

void PlayableControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                            const sequencer::FrameInfo& /*info*/,
                                            engine::Object* bound) {
  if (_isForbidden) return;
  if (!director) {
    if (auto* target = dynamic_cast<engine::GameObject*>(bound); engine::Alive(target)) {
      director = target->GetComponent<sequencer::Director>();
    }
  }
  sequencer::Director* nested = Driven();
  if (nested == nullptr) return;
  _assetDuration = nested->playableAsset()->duration();
  // Evaluate follows UpdateTime at once, so the nested effect shows the corrected time in this
  // same frame.
  if (_syncTime || DetectOutOfSync(clip)) {
    UpdateTime(clip);
    nested->Evaluate();
  }
  // The early returns above leave the flag raised, so a director found later is still synchronised
  // on its first frame.
  _syncTime = false;
}

bool PlayableControlBehaviour::DetectDiscontinuity(const sequencer::ClipInstance& clip,
                                                   const sequencer::FrameInfo& info) const {
  const double expectedStep = static_cast<double>(info.deltaTime * info.effectiveSpeed);
  // If the clip moved 0.5 s where delta time and speed predict 0.02, the difference of 0.48 is
  // held against _kTick.
  return std::fabs((clip.localTime() - clip.previousTime()) - expectedStep) > _kTick;
}

void PlayableControlBehaviour::SyncSpeed(double speed) {
  sequencer::Director* nested = director.get();
  sequencer::Graph* graph = nested != nullptr ? nested->graph() : nullptr;
  if (graph == nullptr || !graph->valid()) return;
  for (int i = 0; i < graph->rootCount(); ++i) {
    if (graph->root(i).valid) graph->root(i).speed = speed;
  }
}

void PlayableControlBehaviour::SyncPlayState(const sequencer::Graph& graph, double time) {
  sequencer::Director* nested = director.get();
  if (nested == nullptr) return;
  // Past its end, a sequence that does not wrap is paused, or Play would be called on it each
  // frame. Holding and looping ones go on playing.
  const bool finished =
      time >= _assetDuration && nested->wrapMode() == sequencer::Director::kWrapNone;
  if (graph.IsPlaying() && !finished) {
    nested->Play();
  } else {
    nested->Pause();
  }
}

bool PlayableControlBehaviour::DetectOutOfSync(const sequencer::ClipInstance& clip) const {
  const sequencer::Director* nested = director.get();
  if (nested == nullptr) return false;
  const double t = clip.localTime();
  double expected = t;
  // For a duration of 2 and a clip time of 5, holding expects 2 and looping expects 1. Without
  // wrapping, a finished sequence is never out of sync.
  if (t >= _assetDuration) {
    switch (nested->wrapMode()) {
      case sequencer::Director::kWrapNone:
        return false;
      case sequencer::Director::kWrapHold:
        expected = _assetDuration;
        break;
      case sequencer::Director::kWrapLoop:
        if (_assetDuration > kShortestLoop) expected = std::fmod(t, _assetDuration);
        break;
      default:
        break;
    }
  }
  // Compared as floats, within float rounding of the larger value.
  const float a = static_cast<float>(expected);
  const float b = static_cast<float>(nested->time());
  // At 10 s the tolerance is about 0.00001. The tiny floor matters when both times are 0: the
  // strict comparison below would otherwise find 0 < 0 false and report a drift.
  const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                   8 * std::numeric_limits<float>::denorm_min());
  // Written as a negation so that a NaN time counts as out of sync.
  return !(std::fabs(b - a) < tolerance);
}

void PlayableControlBehaviour::UpdateTime(const sequencer::ClipInstance& clip) {
  sequencer::Director* nested = Driven();
  if (nested == nullptr) return;
  const double t = clip.localTime();
  // The lower bound keeps a zero duration from making fmod return NaN.
  const double d = std::max(kShortestRepeat, nested->playableAsset()->duration());
  switch (nested->wrapMode()) {
    case sequencer::Director::kWrapNone:
      nested->SetTime(t);
      break;
    case sequencer::Director::kWrapLoop:
      // fmod keeps the sign of t: with d = 2, a time of 5 gives 1, while -0.5 stays negative and
      // is raised to 0.
      nested->SetTime(std::max(0.0, std::fmod(t, d)));
      break;
    case sequencer::Director::kWrapHold:
      nested->SetTime(std::min(d, std::max(0.0, t)));
      break;
    default:
      break;
  }
}

}  // namespace Vexel

#pragma once

#include <algorithm>

#include "effects/base_change_curve.h"
#include "effects/vexel_behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/sequencer/clip_behaviour.h"
#include "platform/sequencer/clip_instance.h"
#include "platform/sequencer/director.h"

namespace Vexel {

// The director playing a clip: its graph's resolver.
sequencer::Director* DirectorOf(const sequencer::ClipInstance& clip);
// The effect object component on a director's object, or null.
VexelBehaviour* EffectObjectOf(const sequencer::Director* director);

// Runs one value-change clip: binds the curve component its track is bound to, turns the clip's
// local time into a factor each frame and snaps the curve to the destination when the clip is
// paused near or after its end, or destroyed (unless the effect object component says
// skipDestCheck). The sequencer calls it on the main thread, inside the director's evaluation.
template <class T>
class BaseChangeControlBehaviour : public sequencer::ClipBehaviour {
 public:
  // The snapping window at pause, in seconds at time scale 1.
  static constexpr double _kTick = 0.05;

  T start{};
  T dest{};
  double duration = 0;
  engine::Ref<BaseChangeCurve<T>> changeCurve;
  SharedCurve animationCurve;
  engine::Ref<sequencer::Director> playableDirector;
  engine::Ref<VexelBehaviour> vexelBehaviour;

  void OnPlay(sequencer::ClipInstance& clip, const sequencer::FrameInfo& /*info*/) override {
    if (playableDirector) return;
    sequencer::Director* director = DirectorOf(clip);
    playableDirector = director;
    TakeDuration(clip);
    vexelBehaviour = EffectObjectOf(director);
  }

  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& /*info*/,
                    engine::Object* bound) override {
    // A bound curve stays alive through the steps up to the change: only a missing one needs
    // looking at again.
    BaseChangeCurve<T>* curve = changeCurve.get();
    if (curve == nullptr) {
      auto* candidate = dynamic_cast<BaseChangeCurve<T>*>(bound);
      if (engine::Alive(candidate)) {
        changeCurve = candidate;
        candidate->init(start, dest, animationCurve);
      }
    }
    if (!playableDirector) playableDirector = DirectorOf(clip);
    // A clip evaluated before it ever played (a paused director set to a time) has not taken
    // its duration yet; with 0 it would jump to its destination.
    if (!durationTaken_) TakeDuration(clip);
    if (curve == nullptr) curve = changeCurve.get();
    if (curve == nullptr) return;
    const double t = std::min(clip.localTime(), duration);
    if (!animationCurve) return;
    // A zero duration would give 0 / 0 at the clip's start: such a clip is at its end at once.
    const float position = duration == 0 ? 1.0f : static_cast<float>(std::min(t / duration, 1.0));
    curve->change(animationCurve->Evaluate(position), start, dest);
  }

  void OnPause(sequencer::ClipInstance& clip, const sequencer::FrameInfo& /*info*/) override {
    TakeDuration(clip);
    const double window = -_kTick * static_cast<double>(engine::Time::timeScale());
    if (clip.localTime() - duration > window && SnapsToDest()) changeCurve->setDest(dest);
  }

  void OnDestroy(sequencer::ClipInstance& /*clip*/) override {
    if (SnapsToDest()) changeCurve->setDest(dest);
  }

 protected:
  // For the members whose curve follows its UI object every frame: before the base step, binds
  // the bound object when it is a `Curve` and runs the four-argument init with `origin`.
  template <class Curve>
  void InitEveryFrame(engine::Object* bound, const T& origin) {
    BaseChangeCurve<T>* curve = changeCurve.get();
    if (curve == nullptr) {
      changeCurve = dynamic_cast<Curve*>(bound);
      curve = changeCurve.get();
    }
    if (curve != nullptr) curve->init(start, dest, origin, animationCurve);
  }

 private:
  void TakeDuration(const sequencer::ClipInstance& clip) {
    duration = clip.duration();
    durationTaken_ = true;
  }
  bool SnapsToDest() const {
    if (!changeCurve) return false;
    const VexelBehaviour* effectObject = vexelBehaviour.get();
    return effectObject == nullptr || !effectObject->skipDestCheck;
  }

  bool durationTaken_ = false;
};

}  // namespace Vexel

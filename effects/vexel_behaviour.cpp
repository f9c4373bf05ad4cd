/*
 * Writes authored end values to the curves of an effect's targets once their clips are over.
 * VexelHelper fills the entry list through addClipGoStruct; Update then finds the director and has
 * CheckDest compare its time with the end time of each entry. The played and stopped events steer
 * one extra flag, for a stop that comes before the time has run. Emptying the list goes through
 * ClearClipGoStructs, which makes a last check first and needs the director to still be there for
 * it.
 */
#include "effects/vexel_behaviour.h"

#include "effects/alpha_control_track.h"
#include "effects/color_control_track.h"
#include "effects/playable_control_track.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "effects/vexel_unit.h"

namespace Vexel {
namespace {

template <class Curve, class Value>
void SetDest(engine::GameObject* go, const Value& value) {
  // An object without this curve has nothing to take the value and is passed over.
  if (auto* curve = go->GetComponent<Curve>()) curve->setDest(value);
}

void PauseAt(sequencer::Director* director, double time) {
  if (!engine::Alive(director)) return;
  director->SetTime(time);
  director->Pause();
}

void Apply(const ClipGoDestStruct& entry) {
  engine::GameObject* go = entry.go.get();
  if (go == nullptr) return;
  const engine::Vector3& d = entry.dest;
  switch (entry.timelineTrackType) {
    case TimelineTrackType::alpha:
      SetDest<AlphaChangeCurve>(go, d.x);
      break;
    case TimelineTrackType::size:
      SetDest<SizeChangeCurve>(go, engine::Vector2{d.x, d.y});
      break;
    case TimelineTrackType::skew:
      SetDest<SkewChangeCurve>(go, engine::Vector2{d.x, d.y});
      break;
    case TimelineTrackType::color:
      // A color entry carries three channels in its Vector3, so alpha is filled in as 1; ApplyClip
      // does the same.
      SetDest<ColorChangeCurve>(go, engine::Color{d.x, d.y, d.z, 1});
      break;
    case TimelineTrackType::position:
      SetDest<PosChangeCurve>(go, d);
      break;
    case TimelineTrackType::scale:
      SetDest<ScaleChangeCurve>(go, engine::Vector2{d.x, d.y});
      break;
    case TimelineTrackType::rotation:
      SetDest<RotationChangeCurve>(go, d);
      break;
    case TimelineTrackType::playableControl:
      PauseAt(go->GetComponent<sequencer::Director>(), entry.endTime);
      break;
    // Types with neither a curve nor a nested director, such as audio or signal, leave nothing to
    // write.
    default:
      break;
  }
}

// An end value straight from a clip asset of the sequence, by the clip's track.
void ApplyClip(const sequencer::Track& track, const sequencer::Clip& clip, engine::Object* bound) {
  auto* target = dynamic_cast<engine::GameObject*>(bound);
  // A track may be bound to an object or to one of its components; both lead to the object that
  // carries the curves.
  if (auto* component = dynamic_cast<engine::Component*>(bound)) target = component->gameObject();
  // Handled before the null check on target, since it needs the bound director itself and not the
  // object.
  if (dynamic_cast<const PlayableControlTrack*>(&track) != nullptr) {
    PauseAt(dynamic_cast<sequencer::Director*>(bound), clip.end());
    return;
  }
  if (target == nullptr) return;
  const sequencer::ClipAsset* asset = clip.asset.get();
  if (auto* a = dynamic_cast<const AlphaControlAsset*>(asset)) {
    SetDest<AlphaChangeCurve>(target, a->destAlpha);
  } else if (auto* c = dynamic_cast<const ColorControlAsset*>(asset)) {
    engine::Color color = c->destColor;
    color.a = 1;
    SetDest<ColorChangeCurve>(target, color);
  } else if (auto* p = dynamic_cast<const PosControlAsset*>(asset)) {
    SetDest<PosChangeCurve>(target, p->destPos);
  } else if (auto* r = dynamic_cast<const RotationControlAsset*>(asset)) {
    SetDest<RotationChangeCurve>(target, r->destRotation);
  } else if (auto* s = dynamic_cast<const ScaleControlAsset*>(asset)) {
    SetDest<ScaleChangeCurve>(target, s->destScale);
  } else if (auto* z = dynamic_cast<const SizeControlAsset*>(asset)) {
    SetDest<SizeChangeCurve>(target, z->destSize);
  } else if (auto* k = dynamic_cast<const SkewControlAsset*>(asset)) {
    SetDest<SkewChangeCurve>(target, k->destSkew);
  }
}

}  // namespace

VexelBehaviour* VexelBehaviour::AddBehaviour(engine::GameObject* go) {
  if (!engine::Alive(go)) return nullptr;
  auto* component = go->GetOrAddComponent<VexelBehaviour>();
  // The old entries are checked while _curTime still holds the old effect's time. With a stopped
  // director, resetting it first would compare 0 with 0 and lose their end values.
  component->ClearClipGoStructs();
  component->_curTime = 0;
  return component;
}

void VexelBehaviour::addClipGoStruct(ClipGoDestStruct entry) {
  _clipGoDestStructs.push_back(std::move(entry));
}

void VexelBehaviour::ClearClipGoStructs() {
  // Until a director has been found there is no time to compare, so the entries are dropped
  // unwritten.
  if (_playableDirector && !skipDestCheck) CheckDest();
  _clipGoDestStructs.clear();
}

void VexelBehaviour::CheckDest() {
  sequencer::Director* director = _playableDirector.get();
  if (director == nullptr) return;
  const auto t = static_cast<float>(director->time());
  // A stopped director reads 0, so the last positive time is kept to tell a stop after playing
  // from a start that has not run yet.
  if (t > 0) _curTime = t;
  for (const ClipGoDestStruct& entry : _clipGoDestStructs) {
    // With an end of 0.5, a time of 0.375 writes nothing, while 0.5 and later times write the
    // value at each check. After a stop at 0.375, _curTime stays 0.375 while t is 0, so entries
    // not yet due are written too. checkDestBool covers a stop at time 0, where both times are 0.
    if ((_curTime > 0 && t == 0) || _curTime >= entry.endTime || checkDestBool) Apply(entry);
  }
  checkDestBool = false;
}

void VexelBehaviour::CheckDestByEdit() {
  sequencer::Director* director = _playableDirector.get();
  if (director == nullptr) return;
  const auto t = static_cast<float>(director->time());
  if (t > 0) _curTime = t;
  sequencer::SequenceAsset* asset = director->playableAsset();
  if (asset == nullptr) return;
  for (const sequencer::Output& output : asset->outputs()) {
    if (!output.track) continue;
    engine::Object* bound = director->GetBinding(output.track.get());
    if (bound == nullptr) continue;
    for (const sequencer::Clip& clip : output.track->clips()) {
      // The end is narrowed to float like _curTime: 0.7 as a double lies slightly above 0.7f and
      // would count as not reached.
      if ((_curTime > 0 && t == 0) || static_cast<float>(clip.end()) <= _curTime) {
        ApplyClip(*output.track, clip, bound);
      }
    }
  }
}

VexelUnit* VexelBehaviour::vexelUnit() const {
  // The returned pointer does not keep the unit alive; the owning reference is in VexelHelper's
  // list.
  return vexelUnit_.lock().get();
}

void VexelBehaviour::initUnit(VexelUnit* unit) {
  // The unit must already be owned by a shared_ptr, as GetUnit makes it; otherwise the weak
  // pointer is empty and vexelUnit() gives null.
  vexelUnit_ = unit != nullptr ? unit->weak_from_this() : std::weak_ptr<VexelUnit>();
}

void VexelBehaviour::OnPlayableDirectorPlayed(sequencer::Director* director) {
  if (director != _playableDirector.get()) return;
  // A replay cancels a stop that no check has acted on yet, so its end values are not forced onto
  // the new run.
  checkDestBool = false;
}

void VexelBehaviour::OnPlayableDirectorStopped(sequencer::Director* director) {
  if (director != _playableDirector.get()) return;
  if (enableCheckDestBool) checkDestBool = true;
}

void VexelBehaviour::FindDirector() {
  Unsubscribe();
  auto* director = gameObject()->GetComponent<sequencer::Director>();
  _playableDirector = director;
  if (director == nullptr) return;
  // Both handlers capture this without owning it, so they have to be removed before the component
  // goes.
  playedHandler_ = director->played().Add([this, director] { OnPlayableDirectorPlayed(director); });
  stoppedHandler_ =
      director->stopped().Add([this, director] { OnPlayableDirectorStopped(director); });
}

void VexelBehaviour::Unsubscribe() {
  if (sequencer::Director* director = _playableDirector.get()) {
    director->played().Remove(playedHandler_);
    director->stopped().Remove(stoppedHandler_);
  }
  playedHandler_ = 0;
  stoppedHandler_ = 0;
}

void VexelBehaviour::Update() {
  // Without entries there is nothing to write, so the director lookup and its subscriptions also
  // wait for the first entry.
  if (_clipGoDestStructs.empty()) return;
  if (!_playableDirector) FindDirector();
  if (_playableDirector && !skipDestCheck) CheckDest();
}

void VexelBehaviour::OnDestroy() {
  ClearClipGoStructs();
  Unsubscribe();
  if (std::shared_ptr<VexelUnit> unit = vexelUnit_.lock()) {
    // The link is cut before the disposal, so vexelUnit() already gives null to code running
    // during it; the local shared_ptr keeps the unit alive for both calls.
    vexelUnit_.reset();
    unit->RemoveSingleReceiver();
    unit->Dispose();
  }
}

}  // namespace Vexel

// GObject's show animations and tweens.
#include <cmath>
#include <stdexcept>

#include "platform/engine/time.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/g_object.h"

namespace Loomkit {
namespace {

// Eases out past the end by `overshoot` before settling; 0 is a plain cubic ease-out.
float BackOut(float time, float duration, float overshoot) {
  // Shifted time runs from -1 at the start to 0 at the end, so the result runs from 0 to 1.
  // Halfway, overshoot 0 gives 0.875 and overshoot 1.7 gives 1.0875, already past the end. The
  // duration must not be 0; callers check that first.
  const float t = time / duration - 1;
  return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

// Callers run this before they touch any state, so a throw leaves a running animation as it was.
void RequireObjects(const std::vector<std::shared_ptr<GObject>>& objects) {
  for (const auto& object : objects) {
    if (!object) throw std::invalid_argument("GObject: animation list holds a null object");
  }
}

bool IsSlide(AnimOrientation orientation) {
  return orientation == AnimOrientation::Horizontal ||
         orientation == AnimOrientation::HorizontalBackOut ||
         orientation == AnimOrientation::Vertical ||
         orientation == AnimOrientation::VerticalBackOut;
}

bool IsHorizontal(AnimOrientation orientation) {
  return orientation == AnimOrientation::Horizontal ||
         orientation == AnimOrientation::HorizontalBackOut;
}

}  // namespace

void GObject::SetAnimationSettings(AnimOrientation orien, bool isFlip, float moveDistance,
                                   float duringTime, float overshot) {
  _aniOrientation = orien;
  _isAniFlipped = isFlip;
  _aniMoveDistance = moveDistance;
  // No finite positive duration (a ratio of 0 gave an animation that never ended, 0 / 0 NaN):
  // the objects end at their first step.
  _aniDuringTime = std::isfinite(duringTime) && duringTime > 0 ? duringTime : 0;
  // Stored as given; InitUIAnimation sets it to 0 for the orientations without a back-out, so the
  // settings must be made before the objects are initialised.
  _overshot = overshot;
}

void GObject::StartAnimationTimer() {
  // The first step measures from here; a time left over from an earlier animation would make the
  // objects jump ahead.
  aniLastStepTime_ = engine::Time::time();
  aniTimerRunning_ = true;
  Timers::inst().Add(kShowAnimationStep, 0, aniCallback);
}

void GObject::StopAnimationTimer() {
  if (!aniTimerRunning_) return;
  aniTimerRunning_ = false;
  Timers::inst().Remove(aniCallback);
}

// Picks the current children for a list owner, else the stored list, else the object itself. The
// result is a separate vector holding references, so a step may change the list or the children
// while it is walked.
std::vector<std::shared_ptr<GObject>> GObject::AnimatedObjects() {
  if (animatesOwnChildren_) {
    if (GComponent* component = asCom()) return component->GetChildren();
  }
  if (!_animationCompList.empty()) return _animationCompList;
  if (std::shared_ptr<GObject> self = weak_from_this().lock()) return {self};
  // An object nothing shares (one on the stack) still animates itself.
  return {std::shared_ptr<GObject>(std::shared_ptr<GObject>(), this)};
}

void GObject::PlayUIAnimation(const std::vector<std::shared_ptr<GObject>>& compList,
                              AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                              float ratio, float overshot, AnimUnitType) {
  RequireObjects(compList);
  // Must come before the new list and settings: the stop finds the old objects through the old
  // list and settles them by the old orientation.
  StopAllUIAnimation();
  _animationCompList = compList;
  animatesOwnChildren_ = false;
  SetAnimationSettings(orien, isFlip, moveDistance, kShowAnimationDuration / ratio, overshot);
  StartAnimationTimer();
  for (std::size_t i = 0; i < compList.size(); ++i) {
    // With a delay of 2 the third object waits 2 x 0.03 x 2 = 0.12 seconds.
    InitUIAnimation(compList[i].get(), static_cast<float>(i) * kShowAnimationStagger * delay);
  }
}

void GObject::PlayUIAnimation(AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                              float ratio, float overshot, AnimUnitType) {
  StopAllUIAnimation();
  // A list owner kept its list through the stop: this animation is of the owner alone.
  _animationCompList.clear();
  animatesOwnChildren_ = false;
  SetAnimationSettings(orien, isFlip, moveDistance, kShowAnimationDuration / ratio, overshot);
  StartAnimationTimer();
  InitUIAnimation(this, delay);
}

// Relies on the orientation, flip and distance set beforehand, and does not start the timer
// itself.
void GObject::InitUIAnimation(GObject* obj, float delay) {
  if (obj == nullptr) throw std::invalid_argument("GObject: InitUIAnimation of a null object");
  obj->isAniPlaying = true;
  obj->curAniTime = 0;
  obj->aniDelay = delay;
  // Recorded before the alpha is cleared and the object displaced, since this is the state the
  // animation returns to.
  obj->originValue = {obj->x(), obj->y(), obj->alpha()};
  obj->SetAlpha(0);
  // Read before the Alpha case below hides the object; later it would count every object as
  // hidden.
  obj->isHide = !obj->visible();
  const float distance = _isAniFlipped ? -_aniMoveDistance : _aniMoveDistance;
  switch (_aniOrientation) {
    case AnimOrientation::Horizontal:
    case AnimOrientation::HorizontalBackOut:
      // An object at x 100 with distance 50 starts at 150, or at 50 when flipped. The position's z
      // becomes 0.
      obj->SetPosition(obj->originValue.x + distance, obj->originValue.y, 0);
      break;
    case AnimOrientation::Vertical:
    case AnimOrientation::VerticalBackOut:
      obj->SetPosition(obj->originValue.x, obj->originValue.y + distance, 0);
      break;
    case AnimOrientation::Alpha:
      // Stays invisible until its delay has passed; the step then shows it, unless it was hidden
      // to begin with.
      obj->SetVisible(false);
      break;
    case AnimOrientation::FreeTrans:
      break;
  }
  if (_aniOrientation == AnimOrientation::Horizontal ||
      _aniOrientation == AnimOrientation::Vertical || _aniOrientation == AnimOrientation::Alpha) {
    _overshot = 0;
  }
  // Counts objects still running; the owner's timer stops when steps have brought it back to 0.
  ++_animationShowCount;
}

void GObject::PlayTween(const std::vector<std::shared_ptr<GObject>>& compList,
                        const std::vector<engine::Vector3>& targetPosList, float duration,
                        float delay, PlayCompleteCallback callback) {
  RequireObjects(compList);
  StopAllUIAnimation();
  _animationCompList = compList;
  animatesOwnChildren_ = false;
  SetAnimationSettings(AnimOrientation::FreeTrans, false, 0, duration, 0);
  // Stored after StopAllUIAnimation, which would drop it. With an empty list the count stays 0, so
  // the callback runs at the first step.
  _uiAnimationFinishCallback = std::move(callback);
  StartAnimationTimer();
  for (std::size_t i = 0; i < compList.size(); ++i) {
    GObject& obj = *compList[i];
    obj.isAniPlaying = true;
    obj.aniDelay = static_cast<float>(i) * delay;
    obj.curAniTime = 0;
    obj.originValue = {obj.x(), obj.y(), obj.alpha()};
    // The third component is the target alpha. An object beyond the end of the target list keeps
    // its place and alpha.
    obj.destValue = i < targetPosList.size() ? targetPosList[i] : obj.originValue;
    ++_animationShowCount;
  }
}

void GObject::AniUpdate() {
  // Held: a finish callback may drop every other reference to the owner.
  const std::shared_ptr<GObject> keep = weak_from_this().lock();
  // The time since the last step, not the frame's delta: above 62.5 frames per second the
  // timer skips frames, and the animation must not slow down for it.
  const double now = engine::Time::time();
  const auto deltaTime = static_cast<float>(now - aniLastStepTime_);
  aniLastStepTime_ = now;
  for (const auto& obj : AnimatedObjects()) SingleAnimationUpdate(obj.get(), deltaTime);
  if (_animationShowCount > 0) return;
  // Taken off before the callback runs, so the timer of an animation started there is left
  // running.
  StopAnimationTimer();
  // Cleared before the call: a tween started from the callback keeps its own.
  const PlayCompleteCallback finished = std::move(_uiAnimationFinishCallback);
  _uiAnimationFinishCallback = nullptr;
  if (finished) finished();
}

void GObject::SingleAnimationUpdate(GObject* obj, float deltaTime) {
  if (!obj->isAniPlaying) return;
  // Includes the waiting time; the delay is subtracted below to get the time within the animation.
  obj->curAniTime += deltaTime;
  // Without a duration the object goes straight to its end, whatever its delay, and BackOut never
  // divides by 0.
  if (_aniDuringTime > 0) {
    const float t = obj->curAniTime - obj->aniDelay;
    if (t < 0) return;
    if (t <= _aniDuringTime) {
      const float e = BackOut(t, _aniDuringTime, _overshot);
      const float p = t / _aniDuringTime;
      const engine::Vector3& origin = obj->originValue;
      const float distance = _isAniFlipped ? -_aniMoveDistance : _aniMoveDistance;
      if (IsSlide(_aniOrientation)) {
        if (IsHorizontal(_aniOrientation)) {
          // Equals origin + (1 - e) x distance. For origin 100 and distance 50, e = 0.875 gives
          // 106.25; e = 1.0875 in a back-out gives 95.625, beyond the resting place.
          obj->SetX(e * origin.x + (1 - e) * (origin.x + distance));
        } else {
          obj->SetY(e * origin.y + (1 - e) * (origin.y + distance));
        }
        // Alpha follows the linear progress, so an overshoot in the movement cannot lift it above
        // its original value.
        obj->SetAlpha(p * origin.z);
      } else if (_aniOrientation == AnimOrientation::Alpha) {
        if (!obj->isHide) {
          obj->SetAlpha(p * origin.z);
          // Repeated at each step, but SetVisible returns early once the object is visible.
          obj->SetVisible(true);
        }
      } else {
        const engine::Vector3& dest = obj->destValue;
        obj->SetXY(e * dest.x + (1 - e) * origin.x, e * dest.y + (1 - e) * origin.y);
        obj->SetAlpha(e * dest.z + (1 - e) * origin.z);
      }
      return;
    }
  }
  // Past the duration the exact end values are set, so a late or long step leaves no remainder.
  StopObjAnimation(obj);
  --_animationShowCount;
}

// Does not touch the running count: the step lowers it per object, and StopAllUIAnimation has
// already zeroed it.
void GObject::StopObjAnimation(GObject* obj) {
  const engine::Vector3& end =
      _aniOrientation == AnimOrientation::FreeTrans ? obj->destValue : obj->originValue;
  if (_aniOrientation == AnimOrientation::Alpha) {
    // Alpha animations leave the position alone. An object hidden at the start stays hidden but
    // gets its alpha back.
    if (!obj->isHide) obj->SetVisible(true);
  } else {
    obj->SetXY(end.x, end.y);
  }
  obj->SetAlpha(end.z);
  obj->aniDelay = 0;
  obj->curAniTime = 0;
  obj->isAniPlaying = false;
}

// Objects that are still playing, even those waiting for their delay, are settled at their end
// values. The finish callback is dropped without being called.
void GObject::StopAllUIAnimation() {
  _animationShowCount = 0;
  for (const auto& obj : AnimatedObjects()) {
    if (obj->isAniPlaying) StopObjAnimation(obj.get());
  }
  // A list owner's animated objects are its items: they stay its list.
  if (dynamic_cast<GList*>(this) == nullptr) _animationCompList.clear();
  _aniDuringTime = 0;
  StopAnimationTimer();
  _uiAnimationFinishCallback = nullptr;
}

}  // namespace Loomkit

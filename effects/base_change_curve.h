#pragma once

#include <memory>

#include "effects/g_object_ref.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"

namespace Vexel {

// An easing curve as clip assets, their behaviours and the curves share it; null when the
// clip has none.
using SharedCurve = std::shared_ptr<const engine::AnimationCurve>;

// Writes one property of the UI object whose display object lives on this curve's engine
// object, for a factor of a value-change clip. The members of the value-change family each write
// their own property; this base writes nothing. Main thread.
template <class T>
class BaseChangeCurve : public engine::Behaviour {
 public:
  T start{};
  T dest{};
  // Handed to the four-argument init; only stored.
  T origin{};
  SharedCurve animationCurve;
  GObjectRef gObject;

  void Start() override { beforeInit(); }

  // Looks the UI object up through the display-object link, again on every call; the members
  // stop looking once they have one.
  virtual void beforeInit() { gObject = LinkedGObject(gameObject()); }
  virtual void init(const T& startValue, const T& destValue, SharedCurve curve) {
    beforeInit();
    animationCurve = std::move(curve);
    start = startValue;
    dest = destValue;
  }
  virtual void init(const T& startValue, const T& destValue, const T& originValue,
                    SharedCurve curve) {
    beforeInit();
    animationCurve = std::move(curve);
    start = startValue;
    dest = destValue;
    origin = originValue;
  }
  // `deltaTime` is the interpolation factor (the easing curve's value), not a time.
  virtual void change(float /*deltaTime*/) {}
  virtual void change(float deltaTime, const T& recordStart, const T& receordDest) {
    start = recordStart;
    dest = receordDest;
    change(deltaTime);
  }
  // Writes `dest` to the property at once.
  virtual void setDest(const T& /*dest*/) {}

 protected:
  // The members' beforeInit: the base lookup until a UI object is known.
  void LookUpUntilFound() {
    if (!gObject) BaseChangeCurve::beforeInit();
  }
};

}  // namespace Vexel

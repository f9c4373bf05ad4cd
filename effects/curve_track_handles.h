/*
 * Connects authored value-change tracks to the objects they animate. For a track description the
 * template finds the target, makes sure it has the right curve component and binds that to the
 * track's name on the unit. During playback the clip's behaviour receives the bound curve and
 * writes through it.
 */
#pragma once

#include "effects/alpha_control_track.h"
#include "effects/color_control_track.h"
#include "effects/handle_base.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "effects/vexel_unit.h"

namespace Vexel {

// A value-change track: bound to the target's curve component of the kind, added when missing;
// to null without a target.
template <class Curve>
class CurveTrackHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* /*rootUnit*/, engine::GameObject* go,
                   VexelBehaviour* /*vexelBehaviour*/, const EffectStruct& /*effectStruct*/,
                   const Mox::Dravel::SignalReceiveCallback& /*signalReceiveCallback*/,
                   VexelUnit* /*parentUnit*/) override {
    engine::GameObject* target = TargetOf(infoStruct, go, effectName);
    // An existing curve is reused, so tracks of one kind on the same target share a component.
    Curve* curve = target != nullptr ? target->GetOrAddComponent<Curve>() : nullptr;
    // Also runs with a null curve, in which case the clip plays but has nothing to write through.
    unit->SetBinding(infoStruct.trackName, curve);
  }
};

// The curve's value type has to match that of the clip's behaviour, which ignores a bound object
// it cannot cast.
class AlphaTrackHandle : public CurveTrackHandle<AlphaChangeCurve> {};
class SizeTrackHandle : public CurveTrackHandle<SizeChangeCurve> {};
class SkewTrackHandle : public CurveTrackHandle<SkewChangeCurve> {};
class ColorTrackHandle : public CurveTrackHandle<ColorChangeCurve> {};
class PositionTrackHandle : public CurveTrackHandle<PosChangeCurve> {};
class ScaleTrackHandle : public CurveTrackHandle<ScaleChangeCurve> {};
class RotationTrackHandle : public CurveTrackHandle<RotationChangeCurve> {};

}  // namespace Vexel

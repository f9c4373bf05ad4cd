#include "effects/vexel_types.h"

#include <memory>
#include <string>

#include "effects/alpha_control_track.h"
#include "effects/color_control_track.h"
#include "effects/effect_control_track.h"
#include "effects/move_to_control_track.h"
#include "effects/particle_control_track.h"
#include "effects/playable_control_track.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "effects/timeline_track_type.h"
#include "effects/vexel_component_types.h"
#include "effects/vexel_behaviour.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {
namespace {

// Curves are shared between a clip asset, its behaviours and the curve components; by name they
// read as a plain curve (an empty one when there is none), which lets descriptions set them.
template <class Owner>
engine::AnimationCurve CurveOf(const Owner& owner) {
  return owner.animationCurve ? *owner.animationCurve : engine::AnimationCurve();
}

template <class Owner>
void SetCurveOf(Owner& owner, engine::AnimationCurve curve) {
  owner.animationCurve = std::make_shared<const engine::AnimationCurve>(std::move(curve));
}

template <class T>
void RegisterBases(const std::string& valueName, reflect::Registry& registry) {
  using Curve = BaseChangeCurve<T>;
  reflect::Class<Curve>("Vexel.BaseChangeCurve<" + valueName + ">", registry)
      .template Base<engine::Behaviour>()
      .Field("start", &Curve::start)
      .Field("dest", &Curve::dest)
      .Field("origin", &Curve::origin)
      .Property("animationCurve", &CurveOf<Curve>, &SetCurveOf<Curve>);
  using Asset = BaseChangeControlAsset<T>;
  reflect::Class<Asset>("Vexel.BaseChangeControlAsset<" + valueName + ">", registry)
      .template Base<sequencer::ClipAsset>()
      .Field("startTime", &Asset::startTime)
      .Field("endTime", &Asset::endTime)
      .Property("animationCurve", &CurveOf<Asset>, &SetCurveOf<Asset>);
  using Behaviour = BaseChangeControlBehaviour<T>;
  reflect::Class<Behaviour>("Vexel.BaseChangeControlBehaviour<" + valueName + ">", registry)
      .Field("start", &Behaviour::start)
      .Field("dest", &Behaviour::dest)
      .Field("duration", &Behaviour::duration);
}

// A member class under "Vexel." on its base; content makes the constructible ones by name.
template <class Member, class Base>
reflect::Class<Member> Derived(const std::string& name, bool constructible,
                               reflect::Registry& registry) {
  reflect::Class<Member> type("Vexel." + name, registry);
  type.template Base<Base>();
  if (constructible) type.template Constructor<>();
  return type;
}

// The curve, clip asset, behaviour and track of one member, each with its base; the caller
// adds the member's own fields. Behaviours are made by their clip assets only.
template <class T, class Curve, class Asset, class Behaviour, class Track>
struct Member {
  Member(const std::string& name, reflect::Registry& registry)
      : curve(Derived<Curve, BaseChangeCurve<T>>(name + "ChangeCurve", true, registry)),
        asset(Derived<Asset, BaseChangeControlAsset<T>>(name + "ControlAsset", true, registry)),
        behaviour(Derived<Behaviour, BaseChangeControlBehaviour<T>>(name + "ControlBehaviour",
                                                                    false, registry)) {
    Derived<Track, sequencer::Track>(name + "ControlTrack", true, registry);
  }

  reflect::Class<Curve> curve;
  reflect::Class<Asset> asset;
  reflect::Class<Behaviour> behaviour;
};

void RegisterTrackKinds(reflect::Registry& registry) {
  using K = TimelineTrackType;
  reflect::Enum<K>("Vexel.TimelineTrackType", registry)
      .Value("activation", K::activation)
      .Value("animation", K::animation)
      .Value("audio", K::audio)
      .Value("control", K::control)
      .Value("signal", K::signal)
      .Value("refEffect", K::refEffect)
      .Value("particle", K::particle)
      .Value("alpha", K::alpha)
      .Value("size", K::size)
      .Value("skew", K::skew)
      .Value("color", K::color)
      .Value("position", K::position)
      .Value("scale", K::scale)
      .Value("rotation", K::rotation)
      .Value("moveToDest", K::moveToDest)
      .Value("playableControl", K::playableControl);
}

void RegisterValueChangeTracks(reflect::Registry& registry) {
  using engine::Color;
  using engine::Vector2;
  using engine::Vector3;
  RegisterBases<float>("float", registry);
  RegisterBases<Color>("Color", registry);
  RegisterBases<Vector2>("Vector2", registry);
  RegisterBases<Vector3>("Vector3", registry);

  Member<float, AlphaChangeCurve, AlphaControlAsset, AlphaControlBehaviour, AlphaControlTrack>
      alpha("Alpha", registry);
  alpha.asset.Field("startAlpha", &AlphaControlAsset::startAlpha)
      .Field("destAlpha", &AlphaControlAsset::destAlpha)
      .Field("originAlpha", &AlphaControlAsset::originAlpha);
  alpha.behaviour.Field("originAlpha", &AlphaControlBehaviour::originAlpha);

  Member<Color, ColorChangeCurve, ColorControlAsset, ColorControlBehaviour, ColorControlTrack>
      color("Color", registry);
  color.asset.Field("startColor", &ColorControlAsset::startColor)
      .Field("destColor", &ColorControlAsset::destColor);

  Member<Vector3, PosChangeCurve, PosControlAsset, PosControlBehaviour, PosControlTrack> pos(
      "Pos", registry);
  pos.curve.StaticField("isInitEnable", &PosChangeCurve::isInitEnable)
      .Field("offset", &PosChangeCurve::offset)
      .Field("deltaPos", &PosChangeCurve::deltaPos)
      .Field("isInit", &PosChangeCurve::isInit);
  pos.asset.Field("startPos", &PosControlAsset::startPos)
      .Field("destPos", &PosControlAsset::destPos)
      .Field("originPos", &PosControlAsset::originPos);
  pos.behaviour.Field("originPos", &PosControlBehaviour::originPos);

  Member<Vector3, RotationChangeCurve, RotationControlAsset, RotationControlBehaviour,
         RotationControlTrack>
      rotation("Rotation", registry);
  rotation.curve.Field("offset", &RotationChangeCurve::offset);
  rotation.asset.Field("startRotation", &RotationControlAsset::startRotation)
      .Field("destRotation", &RotationControlAsset::destRotation)
      .Field("originRotation", &RotationControlAsset::originRotation);
  rotation.behaviour.Field("originRotation", &RotationControlBehaviour::originRotation);

  Member<Vector2, ScaleChangeCurve, ScaleControlAsset, ScaleControlBehaviour, ScaleControlTrack>
      scale("Scale", registry);
  scale.curve.Field("offset", &ScaleChangeCurve::offset);
  scale.asset.Field("startScale", &ScaleControlAsset::startScale)
      .Field("destScale", &ScaleControlAsset::destScale);

  Member<Vector2, SizeChangeCurve, SizeControlAsset, SizeControlBehaviour, SizeControlTrack> size(
      "Size", registry);
  size.asset.Field("startSize", &SizeControlAsset::startSize)
      .Field("destSize", &SizeControlAsset::destSize);

  Member<Vector2, SkewChangeCurve, SkewControlAsset, SkewControlBehaviour, SkewControlTrack> skew(
      "Skew", registry);
  skew.asset.Field("startSkew", &SkewControlAsset::startSkew)
      .Field("destSkew", &SkewControlAsset::destSkew);
}

}  // namespace

void RegisterVexelTypes(reflect::Registry& registry) {
  RegisterTrackKinds(registry);
  reflect::Class<VexelBehaviour>("Vexel.VexelBehaviour", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("shareMaterialBool", &VexelBehaviour::shareMaterialBool)
      .Field("skipDestCheck", &VexelBehaviour::skipDestCheck);
  RegisterValueChangeTracks(registry);
  RegisterParticleControlTrack(registry);
  RegisterMoveToControlTrack(registry);
  RegisterPlayableControlTrack(registry);
  RegisterEffectControlTrack(registry);
  RegisterVexelComponentTypes(registry);
}

}  // namespace Vexel

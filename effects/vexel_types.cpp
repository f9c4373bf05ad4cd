/*
 * Describes the effect types to the reflection registry, so that sequence assets, object templates
 * and scripts can reach them by string name. RegisterVexelTypes drives the work: the track kinds
 * and the effect component first, then the value-change tracks, the tracks with registration
 * functions of their own, and last the unit, the helper and the component types. A value-change
 * track has two layers: RegisterBases describes the generic curve, clip asset and behaviour for
 * one value type, and Member derives the concrete classes from them by a name prefix. Content is
 * matched against these strings, so changing one breaks the content that uses it.
 */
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
#include "effects/vexel_behaviour.h"
#include "effects/vexel_component_types.h"
#include "effects/vexel_helper.h"
#include "effects/vexel_unit.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/class_builder.h"
#include "platform/sequencer/sequence_asset.h"
#include "ui/toolkit/g_object.h"

namespace Vexel {
namespace {

// Curves are shared between a clip asset, its behaviours and the curve components; by name they
// read as a plain curve (an empty one when there is none), which lets descriptions set them.
template <class Owner>
engine::AnimationCurve CurveOf(const Owner& owner) {
  // The result is a copy, so changing it leaves the owner and everyone else holding the same
  // pointer as they were. A caller cannot tell a null pointer from an empty curve here.
  return owner.animationCurve ? *owner.animationCurve : engine::AnimationCurve();
}

// Gives the owner a new curve object instead of writing into the old one. Whoever still holds the
// former pointer, such as a behaviour that shares it with its asset, keeps the former curve.
template <class Owner>
void SetCurveOf(Owner& owner, engine::AnimationCurve curve) {
  owner.animationCurve = std::make_shared<const engine::AnimationCurve>(std::move(curve));
}

// Registers the generic layer for one value type. The name is plain text that nothing ties to T:
// RegisterBases<float> with "float" yields "Vexel.BaseChangeCurve<float>", and a mismatched string
// would still compile. None of the three types gets a constructor here, so content makes the
// derived classes instead.
template <class T>
void RegisterBases(const std::string& valueName, reflect::Registry& registry) {
  using Curve = BaseChangeCurve<T>;
  // start, dest and origin are described once here and reach the derived curves through their
  // base, which is why ScaleChangeCurve adds just its offset later.
  reflect::Class<Curve>("Vexel.BaseChangeCurve<" + valueName + ">", registry)
      .template Base<engine::Behaviour>()
      .Field("start", &Curve::start)
      .Field("dest", &Curve::dest)
      .Field("origin", &Curve::origin)
      .Property("animationCurve", &CurveOf<Curve>, &SetCurveOf<Curve>);
  using Asset = BaseChangeControlAsset<T>;
  // Both times and the curve are settable on every clip asset that derives from this one. The
  // curve is a property because the member is a shared pointer while content supplies a plain
  // curve.
  reflect::Class<Asset>("Vexel.BaseChangeControlAsset<" + valueName + ">", registry)
      .template Base<sequencer::ClipAsset>()
      .Field("startTime", &Asset::startTime)
      .Field("endTime", &Asset::endTime)
      .Property("animationCurve", &CurveOf<Asset>, &SetCurveOf<Asset>);
  using Behaviour = BaseChangeControlBehaviour<T>;
  // The behaviour declares no base of its own, unlike the curve and the asset above.
  reflect::Class<Behaviour>("Vexel.BaseChangeControlBehaviour<" + valueName + ">", registry)
      .Field("start", &Behaviour::start)
      .Field("dest", &Behaviour::dest)
      .Field("duration", &Behaviour::duration);
}

// A member class under "Vexel." on its base; content makes the constructible ones by name.
template <class Member, class Base>
reflect::Class<Member> Derived(const std::string& name, bool constructible,
                               reflect::Registry& registry) {
  // Callers pass the name without its prefix: "AlphaChangeCurve" becomes "Vexel.AlphaChangeCurve".
  reflect::Class<Member> type("Vexel." + name, registry);
  // The first Base is the builder's method and the second is the template parameter. This link
  // lets a derived asset accept inherited fields such as startTime.
  type.template Base<Base>();
  // This is a plain run-time test, so the constructor call is compiled for every Member type,
  // including the behaviours that pass false.
  if (constructible) type.template Constructor<>();
  // The builder goes back to the caller, which can go on adding fields to the same type.
  return type;
}

// The curve, clip asset, behaviour and track of one member, each with its base; the caller
// adds the member's own fields. Behaviours are made by their clip assets only.
template <class T, class Curve, class Asset, class Behaviour, class Track>
struct Member {
  // With "Pos" this registers PosChangeCurve, PosControlAsset, PosControlBehaviour and
  // PosControlTrack under the prefix. The classes themselves come in as template arguments, so the
  // string and the classes must be kept in step by hand. T must be a value type that RegisterBases
  // has been called with, since the bases are named through it.
  Member(const std::string& name, reflect::Registry& registry)
      : curve(Derived<Curve, BaseChangeCurve<T>>(name + "ChangeCurve", true, registry)),
        asset(Derived<Asset, BaseChangeControlAsset<T>>(name + "ControlAsset", true, registry)),
        behaviour(Derived<Behaviour, BaseChangeControlBehaviour<T>>(name + "ControlBehaviour",
                                                                    false, registry)) {
    // The returned builder is dropped because the tracks have no fields to add.
    Derived<Track, sequencer::Track>(name + "ControlTrack", true, registry);
  }

  // These builders outlive the constructor so that the caller can chain fields on them. They are
  // initialised in the order declared here, which the initialiser list follows.
  reflect::Class<Curve> curve;
  reflect::Class<Asset> asset;
  reflect::Class<Behaviour> behaviour;
};

// Pairs each kind's string with its enum value, which is what a lookup by constant name returns. A
// test expects exactly sixteen names, so a new kind changes both places.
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

// Seven members share four value types: Alpha uses float, Color uses Color, Scale, Size and Skew
// use Vector2, and Pos and Rotation use Vector3. A member of a new value type needs its own
// RegisterBases call as well.
void RegisterValueChangeTracks(reflect::Registry& registry) {
  using engine::Color;
  using engine::Vector2;
  using engine::Vector3;
  // The generic layer comes before the members, so that each one derives from a type that is
  // already registered.
  RegisterBases<float>("float", registry);
  RegisterBases<Color>("Color", registry);
  RegisterBases<Vector2>("Vector2", registry);
  RegisterBases<Vector3>("Vector3", registry);

  Member<float, AlphaChangeCurve, AlphaControlAsset, AlphaControlBehaviour, AlphaControlTrack>
      alpha("Alpha", registry);
  // The asset has alpha-specific names for its values, next to the start, dest and origin that the
  // generic curve has. Content for a clip must use startAlpha, while content for an
  // AlphaChangeCurve component must use start.
  alpha.asset.Field("startAlpha", &AlphaControlAsset::startAlpha)
      .Field("destAlpha", &AlphaControlAsset::destAlpha)
      .Field("originAlpha", &AlphaControlAsset::originAlpha);
  // The behaviour's generic base exposes no origin, so the ones that have such a value add it
  // themselves.
  alpha.behaviour.Field("originAlpha", &AlphaControlBehaviour::originAlpha);

  Member<Color, ColorChangeCurve, ColorControlAsset, ColorControlBehaviour, ColorControlTrack>
      color("Color", registry);
  // A colour clip has a start and a destination but no origin field, and its behaviour adds
  // nothing to the generic fields.
  color.asset.Field("startColor", &ColorControlAsset::startColor)
      .Field("destColor", &ColorControlAsset::destColor);

  Member<Vector3, PosChangeCurve, PosControlAsset, PosControlBehaviour, PosControlTrack> pos(
      "Pos", registry);
  // isInitEnable is static, one switch shared by all position curves, while isInit belongs to a
  // single curve. Setting the static one by name therefore affects every instance.
  pos.curve.StaticField("isInitEnable", &PosChangeCurve::isInitEnable)
      .Field("offset", &PosChangeCurve::offset)
      .Field("deltaPos", &PosChangeCurve::deltaPos)
      .Field("isInit", &PosChangeCurve::isInit);
  // Position and rotation follow the alpha pattern, with an origin on both the asset and the
  // behaviour.
  pos.asset.Field("startPos", &PosControlAsset::startPos)
      .Field("destPos", &PosControlAsset::destPos)
      .Field("originPos", &PosControlAsset::originPos);
  pos.behaviour.Field("originPos", &PosControlBehaviour::originPos);

  Member<Vector3, RotationChangeCurve, RotationControlAsset, RotationControlBehaviour,
         RotationControlTrack>
      rotation("Rotation", registry);
  // The offset sits on the curve component alone, so a rotation clip cannot set it by name.
  rotation.curve.Field("offset", &RotationChangeCurve::offset);
  rotation.asset.Field("startRotation", &RotationControlAsset::startRotation)
      .Field("destRotation", &RotationControlAsset::destRotation)
      .Field("originRotation", &RotationControlAsset::originRotation);
  rotation.behaviour.Field("originRotation", &RotationControlBehaviour::originRotation);

  Member<Vector2, ScaleChangeCurve, ScaleControlAsset, ScaleControlBehaviour, ScaleControlTrack>
      scale("Scale", registry);
  // Scale has an offset on its curve like rotation, but no origin on its asset.
  scale.curve.Field("offset", &ScaleChangeCurve::offset);
  scale.asset.Field("startScale", &ScaleControlAsset::startScale)
      .Field("destScale", &ScaleControlAsset::destScale);

  Member<Vector2, SizeChangeCurve, SizeControlAsset, SizeControlBehaviour, SizeControlTrack> size(
      "Size", registry);
  // Size and skew add nothing to their curves, which take just the inherited start, dest, origin
  // and animationCurve.
  size.asset.Field("startSize", &SizeControlAsset::startSize)
      .Field("destSize", &SizeControlAsset::destSize);

  Member<Vector2, SkewChangeCurve, SkewControlAsset, SkewControlBehaviour, SkewControlTrack> skew(
      "Skew", registry);
  skew.asset.Field("startSkew", &SkewControlAsset::startSkew)
      .Field("destSkew", &SkewControlAsset::destSkew);
}

// Exposes the unit and the static helper to callers that work by name, scripts among them. Every
// string here is part of that interface, including the unusual spellings, so renaming a C++ method
// must leave its string alone.
void RegisterUnit(reflect::Registry& registry) {
  // This one has a constructor, so a caller can make a state by name, fill in go and isActive, and
  // hand it to AddGoState.
  reflect::Class<EffectGoState>("Vexel.EffectGoState", registry)
      .Constructor<>()
      .Field("go", &EffectGoState::go)
      .Field("isActive", &EffectGoState::isActive);
  using U = VexelUnit;
  // The unit has no constructor here, so it cannot be made by name. Members with a setter are
  // properties, so that a write runs the setter's logic, such as releasing the former key in
  // SetLoadAssetName. state has a getter alone and changes through Play, Stop, Pause and Resume.
  reflect::Class<U>("Vexel.VexelUnit", registry)
      .Field("name", &U::name)
      .Field("director", &U::director)
      .Field("asset", &U::asset)
      .Field("assetName", &U::assetName)
      .Field("owner", &U::owner)
      .Field("vexelBehaviour", &U::vexelBehaviour)
      .Field("vexelBehavor", &U::vexelBehavor)
      .Field("signalReceiver", &U::signalReceiver)
      .Field("particleNameList", &U::particleNameList)
      .Field("effectGoStateList", &U::effectGoStateList)
      .Field("disposed", &U::disposed)
      .Field("isRemove", &U::isRemove)
      .Field("isLoop", &U::isLoop)
      .Property("playOnAwake", &U::playOnAwake, &U::SetPlayOnAwake)
      .Property("state", &U::state)
      .Property("mode", &U::mode, &U::SetMode)
      .Property("time", &U::time, &U::SetTime)
      .Property("loadAssetName", &U::loadAssetName, &U::SetLoadAssetName)
      .Property("effectName", &U::effectName, &U::SetEffectName)
      .Property("parentUnit", &U::parentUnit, &U::SetParentUnit)
      .Property("rootUnit", &U::rootUnit, &U::SetRootUnit)
      .Property("depth", &U::depth, &U::SetDepth)
      .Method("Play", &U::Play)
      .Method("Stop", &U::Stop)
      .Method("Pause", &U::Pause)
      .Method("Resume", &U::Resume)
      .Method("SetBinding", &U::SetBinding)
      .Method("GetTrack",
              [](U& unit, const std::string& trackName) {
                // GetTrack is a template and needs a fixed type to be registered. The track base
                // class is used, so a caller by name gets whichever kind of track carries that
                // name.
                return unit.GetTrack<sequencer::Track>(trackName);
              })
      .Method("GetClip",
              [](U& unit, const std::string& trackName, const std::string& clipName) {
                // The same is done for clips, with the clip asset base class as the fixed type.
                return unit.GetClip<sequencer::ClipAsset>(trackName, clipName);
              })
      .Method("JumpToMaker", &U::JumpToMaker)
      .Method("BindSignalReceiver", &U::BindSignalReceiver)
      .Method("RemoveSingleReceiver", &U::RemoveSingleReceiver)
      .Method("AddParticleName", &U::AddParticleName)
      .Method("AddParticleGo", &U::AddParticleGo)
      .Method("ParticleIsAdd", &U::ParticleIsAdd)
      .Method("GetParticle", &U::GetParticle)
      .Method("RemoveParticle", &U::RemoveParticle)
      .Method("RemoveAllParticle", &U::RemoveAllParticle)
      .Method("StopParticle", &U::StopParticle)
      .Method("PauseParticle", &U::PauseParticle)
      .Method("PlayParticle", &U::PlayParticle)
      .Method("StopAllParticle", &U::StopAllParticle)
      .Method("PauseAllParticle", &U::PauseAllParticle)
      .Method("PlayAllParticle", &U::PlayAllParticle)
      .Method("SetParticlePos", &U::SetParticlePos)
      .Method("SetMoveAssetData", &U::SetMoveAssetData)
      .Method("RemoveAllSubEffectInfos", &U::RemoveAllSubEffectInfos)
      .Method("AddGoState", &U::AddGoState)
      .Method("RemoveGoState", &U::RemoveGoState)
      .Method("SetGoState", &U::SetGoState)
      .Method("ShowEffectGoList", &U::ShowEffectGoList)
      .Method("HideEffectGoList", &U::HideEffectGoList)
      .Method("Clear", &U::Clear)
      .Method("Destory", &U::Destory)
      .Method("Dispose", &U::Dispose);
  reflect::Class<VexelHelper>("Vexel.VexelHelper", registry)
      // The option table may be nil for scripts.
      .StaticMethod("AddEffect",
                    [](const std::string& effectName, Loomkit::GObject* gObject,
                       const Mox::Dravel::EffectCreateCallback& luaCallBack,
                       const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                       const lua::LuaTable* tb, engine::TextAsset* textAsset,
                       sequencer::SequenceAsset* playableAsset) {
                      // AddEffect takes the table by reference, so a null pointer is replaced by a
                      // temporary empty table that lives until the call returns.
                      VexelHelper::AddEffect(effectName, gObject, luaCallBack,
                                             signalReceiveCallback, tb ? *tb : lua::LuaTable(),
                                             textAsset, playableAsset);
                    })
      .StaticMethod("GetUnit", &VexelHelper::GetUnit)
      .StaticMethod("CheckUnit", &VexelHelper::CheckUnit)
      .StaticMethod("GetGameObject", &VexelHelper::GetGameObject)
      .StaticMethod("FindGameObjectInScene", &VexelHelper::FindGameObjectInScene);
}

}  // namespace

// The order goes from types that stand alone to types that build on them.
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
  RegisterUnit(registry);
  RegisterVexelComponentTypes(registry);
}

}  // namespace Vexel

/*
 * Describes the sequencer's classes to a reflection registry, so that generic code can find them
 * by full name and reach the members listed here. It is one pass of chained calls that keeps no
 * state outside the registry passed in. Track comes before the kinds that name it as their base,
 * while engine::Object and engine::Behaviour are expected to be registered already.
 */
#include "platform/sequencer/sequencer_types.h"

#include "platform/engine/engine_types.h"
#include "platform/reflect/class_builder.h"
#include "platform/sequencer/clip_asset.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/signal_asset.h"
#include "platform/sequencer/signal_receiver.h"
#include "platform/sequencer/track.h"

namespace sequencer {
namespace {

// A kind adds no members of its own, so the link to Track is what makes `name`, registered on
// Track alone, reachable through it. The constructor lets a kind be made from its full name.
template <class T>
void RegisterTrackKind(const char* fullName, reflect::Registry& registry) {
  reflect::Class<T>(fullName, registry).template Base<Track>().template Constructor<>();
}

}  // namespace

void RegisterSequencerTypes(reflect::Registry& registry) {
  reflect::Class<Track>("sequencer.Track", registry).Constructor<>().Property("name", &Track::name);
  RegisterTrackKind<ActivationTrack>("sequencer.ActivationTrack", registry);
  RegisterTrackKind<AnimationTrack>("sequencer.AnimationTrack", registry);
  RegisterTrackKind<AudioTrack>("sequencer.AudioTrack", registry);
  RegisterTrackKind<ControlTrack>("sequencer.ControlTrack", registry);
  RegisterTrackKind<SignalTrack>("sequencer.SignalTrack", registry);
  reflect::Class<Output>("sequencer.Output", registry)
      .Field("name", &Output::name)
      .Field("track", &Output::track);
  // No constructor is registered, so reflection can read an asset but offers no way to make one.
  // Both properties have a getter only.
  reflect::Class<SequenceAsset>("sequencer.SequenceAsset", registry)
      .Base<engine::Object>()
      .Property("duration", &SequenceAsset::duration)
      .Property("outputs", &SequenceAsset::outputs);
  reflect::Class<ClipAsset>("sequencer.ClipAsset", registry).Constructor<>();
  reflect::Class<SignalAsset>("sequencer.SignalAsset", registry)
      .Property("name", &SignalAsset::name);
  reflect::Class<SignalReceiver>("sequencer.SignalReceiver", registry)
      .Base<engine::Behaviour>()
      .Constructor<>();
  // A property with a second accessor can be written; `state` and `duration` have a getter only,
  // so playback is changed through the methods. `state` is given out as an int, so renumbering its
  // enumerators changes what scripts see.
  reflect::Class<Director>("sequencer.Director", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Property("playableAsset", &Director::playableAsset, &Director::SetPlayableAsset)
      .Property("time", &Director::time, &Director::SetTime)
      .Property("state", [](const Director& d) { return static_cast<int>(d.state()); })
      .Property("wrapMode", &Director::wrapMode, &Director::SetWrapMode)
      .Property("playOnAwake", &Director::playOnAwake, &Director::SetPlayOnAwake)
      .Property("duration", &Director::duration)
      .Method("Play", &Director::Play)
      .Method("Pause", &Director::Pause)
      .Method("Resume", &Director::Resume)
      .Method("Stop", &Director::Stop)
      .Method("Evaluate", &Director::Evaluate)
      .Method("SetBinding", &Director::SetBinding)
      .Method("GetBinding", &Director::GetBinding);
}

}  // namespace sequencer

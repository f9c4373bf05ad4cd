/*
 * Records what clips, signals and directors do as lines of text, so that tests can compare whole
 * frames of calls. MakeDirector wires a director to recording clips and listeners, which write
 * through Note into the fixture's lines; Run steps the engine and collects one list per frame. The
 * trace pointer and the hook are globals, so the fixture sets the pointer before each test and
 * clears both after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/animation_curve.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/reflect/class_builder.h"
#include "platform/sequencer/clip_asset.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/sequencer_types.h"
#include "platform/sequencer/signal_receiver.h"

namespace sequencer::testing {

// Everything the recording clips and listeners saw, in order.
inline std::vector<std::string>* trace = nullptr;
// Called after each recorded line with the line: tests act from inside an evaluation here.
inline std::function<void(const std::string&)> onLine;

// Without a trace the line is dropped and the hook is not called. The line is stored before the
// hook runs, so whatever the hook causes is recorded after it.
inline void Note(std::string line) {
  if (trace == nullptr) return;
  trace->push_back(line);
  if (onLine) {
    // Calls a copy, so the hook may replace or clear itself while it is running.
    const auto act = onLine;
    act(line);
  }
}

// Uses the stream's default number format: 0.125 stays "0.125" and 1.0 becomes "1", as the
// expected lines are written.
template <class... Parts>
std::string Line(const Parts&... parts) {
  std::ostringstream out;
  ((out << parts), ...);
  return out.str();
}

// Writes every notification as "<label> <what> <local time>", with the previous time, the
// delta × speed (or "evaluate") and the play state where they say something.
class RecordingBehaviour final : public ClipBehaviour {
 public:
  explicit RecordingBehaviour(std::string label) : label_(std::move(label)) {}

  void OnCreate(ClipInstance&) override { Note(label_ + " create"); }
  void OnDestroy(ClipInstance&) override { Note(label_ + " destroy"); }
  void OnGraphStart(ClipInstance&) override { Note(label_ + " graph start"); }
  void OnGraphStop(ClipInstance&) override { Note(label_ + " graph stop"); }
  void OnPlay(ClipInstance& clip, const FrameInfo&) override {
    Note(Line(label_, " play ", clip.localTime()));
  }
  void OnPause(ClipInstance& clip, const FrameInfo& info) override {
    Note(Line(label_, " pause ", clip.localTime(),
              info.effectivePlayState == PlayState::Playing ? " playing" : " paused"));
  }
  // Delta and speed are written apart, so 0.125x1 and 0.0625x2 can be told from each other
  // although both advance the clip by 0.125.
  void PrepareFrame(ClipInstance& clip, const FrameInfo& info) override {
    if (info.evaluationType == EvaluationType::Evaluate) {
      return Note(
          Line(label_, " prepare ", clip.localTime(), " prev ", clip.previousTime(), " evaluate"));
    }
    Note(Line(label_, " prepare ", clip.localTime(), " prev ", clip.previousTime(), " step ",
              info.deltaTime, "x", info.effectiveSpeed));
  }
  void ProcessFrame(ClipInstance& clip, const FrameInfo&, engine::Object* bound) override {
    Note(Line(label_, " process ", clip.localTime(), " on ", bound ? bound->name() : "none"));
  }

 private:
  std::string label_;
};

struct RecordingAsset final : ClipAsset {
  std::string label;
  engine::AnimationCurve curve;
  bool loaded = false;
  // The label as it stood inside the loaded hook, kept apart so a test can tell whether the fields
  // were set by then.
  std::string labelWhenLoaded;

  void OnLoaded() override {
    loaded = true;
    labelWhenLoaded = label;
  }
  ClipInstance& CreateInstance(Graph& graph, engine::GameObject*) override {
    return graph.CreateInstance(std::make_unique<RecordingBehaviour>(label));
  }
};

// A sequence of one second: clips a [0.25, 0.75) and b [0.75, 1) on "clips", markers "zero",
// "half" and "end" at 0, 0.5 and 1 on "cues".
inline constexpr const char* kTwoClips = R"({"duration": 1, "tracks": [
    {"type": "sequencer.AnimationTrack", "name": "clips", "clips": [
      {"name": "a", "start": 0.25, "duration": 0.5,
       "asset": {"type": "test.RecordingAsset", "fields": {"label": "a"}}},
      {"name": "b", "start": 0.75, "duration": 0.25,
       "asset": {"type": "test.RecordingAsset", "fields": {"label": "b"}}}]},
    {"type": "sequencer.SignalTrack", "name": "cues", "markers": [
      {"time": 1, "signal": "end"}, {"time": 0, "signal": "zero"}, {"time": 0.5, "signal": "half"}]}]})";

using Frames = std::vector<std::vector<std::string>>;

class SequencerTest : public ::testing::Test {
 protected:
  // Loading finds types by name, so they are registered before any test body runs. Only the label
  // and the curve are registered as fields.
  SequencerTest() {
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    RegisterSequencerTypes();
    reflect::Class<RecordingAsset>("test.RecordingAsset")
        .Base<ClipAsset>()
        .Constructor<>()
        .Field("label", &RecordingAsset::label)
        .Field("curve", &RecordingAsset::curve);
    trace = &lines;
  }
  // Members are destroyed after this body in reverse order, so the lines go before the engine.
  // Without clearing the pointer, a clip destroyed along with the engine would write into a dead
  // vector. The hook may also capture a director that is about to go.
  ~SequencerTest() override {
    trace = nullptr;
    onLine = nullptr;
  }

  // A failed load is reported but does not end the test, so the caller may get null.
  SequenceAsset* LoadOrFail(const char* json) {
    SequenceAsset::Loaded loaded = SequenceAsset::Load("sequence", json);
    EXPECT_NE(loaded.asset, nullptr) << loaded.error;
    return loaded.asset;
  }

  // A director on "stage" playing `json`, its clip track bound to "target", its cue track to a
  // receiver whose listeners write "<signal> at <director time>".
  Director* MakeDirector(const char* json, int wrapMode, const std::string& name = "stage") {
    SequenceAsset* asset = LoadOrFail(json);
    engine::GameObject* stage = engine::GameObject::Create(name);
    Director* director = stage->AddComponent<Director>();
    // Otherwise the director would start by itself in the first frame, before a test had called
    // Play.
    director->SetPlayOnAwake(false);
    director->SetWrapMode(wrapMode);
    director->SetPlayableAsset(asset);
    target = engine::GameObject::Create("target");
    receiver = stage->AddComponent<SignalReceiver>();
    for (const auto& track : asset->tracks()) {
      // The choice rests on the track having markers, not on its type: a signal track without any
      // would be bound to the target.
      director->SetBinding(track.get(), track->markers().empty()
                                            ? static_cast<engine::Object*>(target)
                                            : static_cast<engine::Object*>(receiver));
      for (const Marker& marker : track->markers()) Listen(director, marker.signal);
    }
    director->played().Add([] { Note("played"); });
    director->paused().Add([] { Note("paused"); });
    director->stopped().Add([] { Note("stopped"); });
    return director;
  }

  void Listen(Director* director, const std::shared_ptr<SignalAsset>& signal) {
    // Keeps one reaction per signal, so a signal used by several markers writes one line each time
    // it is emitted.
    if (receiver->Has(signal.get())) return;
    Reaction reaction;
    // The listener lives in the receiver and does not own the director; if the director is gone,
    // the line shows -1.
    const engine::Ref<Director> watched(director);
    reaction.AddListener([watched, signal] {
      Note(Line(signal->name(), " at ", watched ? watched->time() : -1.0));
    });
    receiver->AddReaction(signal, std::move(reaction));
  }

  // Leaves an empty vector in the same member, so the global trace pointer stays valid.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }

  // What each of `count` frames of 0.125 s traced.
  Frames Run(int count) {
    Frames frames;
    for (int i = 0; i < count; ++i) {
      // The step is a power of two, so the summed times are exact and tests can compare them
      // without a tolerance. Lines still pending from before Run would land in its first frame.
      engine.Step(0.125);
      frames.push_back(Take());
    }
    return frames;
  }

  // Declared before the engine and so destroyed after it, which keeps the capture in place during
  // the engine's teardown.
  engine::LogCapture log;
  engine::Engine engine;
  std::vector<std::string> lines;
  engine::GameObject* target = nullptr;
  SignalReceiver* receiver = nullptr;
};

}  // namespace sequencer::testing

// What the effect system adds to a frame: 100 playing effects on UI objects, each with six
// value-change tracks bound through their handles and six end-value entries checked by the
// effect object component, against the same directors playing the same sequence shape with
// no-op clip assets (the sequencer's own cost), and against the same value-change clips bound
// straight to their curves without unit or effect object component (what the tracks themselves
// cost, writing the UI objects).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "effects/alpha_control_track.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "effects/vexel_behaviour.h"
#include "effects/vexel_helper.h"
#include "effects/vexel_types.h"
#include "effects/vexel_unit.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/sequencer_types.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_image.h"

namespace {

// With six tracks of one clip each, a frame covers 600 clips.
constexpr int kEffects = 100;
constexpr double kFrame = 1.0 / 60;

// One row feeds both SequenceJson and Description, which keeps the track names in the sequence and
// in the effect description equal.
struct Kind {
  const char* member;
  Vexel::TimelineTrackType type;
  // JSON members without their braces. SequenceJson puts a comma and the animation curve after
  // them, so this text must not be empty.
  const char* fields;
};

// BindCurves pairs tracks with curves by index, so its array must list the same kinds in the same
// order. A seventh row here without a seventh curve there would make it read past the end of that
// array.
const Kind kKinds[] = {
    {"Alpha", Vexel::TimelineTrackType::alpha, R"("startAlpha": 0, "destAlpha": 1)"},
    {"Size", Vexel::TimelineTrackType::size,
     R"("startSize": {"x": 10, "y": 10}, "destSize": {"x": 20, "y": 20})"},
    {"Skew", Vexel::TimelineTrackType::skew, R"("destSkew": {"x": 5, "y": 5})"},
    {"Pos", Vexel::TimelineTrackType::position, R"("destPos": {"x": 100, "y": 50, "z": 0})"},
    {"Scale", Vexel::TimelineTrackType::scale,
     R"("startScale": {"x": 1, "y": 1}, "destScale": {"x": 2, "y": 2})"},
    {"Rotation", Vexel::TimelineTrackType::rotation,
     R"("destRotation": {"x": 0, "y": 0, "z": 90})"},
};

// Six tracks of one clip each, lasting the whole run: the value-change clips, or clips of the
// sequencer's base asset, whose behaviour does nothing.
std::string SequenceJson(bool valueChange) {
  std::string tracks;
  for (const Kind& kind : kKinds) {
    const std::string member = kind.member;
    // For the Alpha row the value-change form has the type Vexel.AlphaControlAsset, with
    // startAlpha, destAlpha and the curve as its fields. The other form has no fields at all.
    const std::string asset =
        valueChange
            ? R"({"type": "Vexel.)" + member + R"(ControlAsset", "fields": {)" + kind.fields +
                  R"(, "animationCurve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}})"
            : R"({"type": "sequencer.ClipAsset", "fields": {}})";
    // Both forms share the track name, clip name, start and duration, so the two sequences differ
    // in track and asset types but not in shape.
    tracks += (tracks.empty() ? "" : ", ") +
              (R"({"type": ")" +
               (valueChange ? "Vexel." + member + "ControlTrack" : "sequencer.AnimationTrack") +
               R"(", "name": ")" + member + R"(", "clips": [{"name": "c", "start": 0, )" +
               R"("duration": 100000, "asset": )" + asset + "}]}");
  }
  return R"({"duration": 100000, "tracks": [)" + tracks + "]}";
}

// Describes the same six tracks to the effect system. The strings have to agree with other places:
// the track names with SequenceJson, and "icon" with the name given to the image in EffectFrame.
Vexel::EffectStruct Description() {
  Vexel::EffectStruct description;
  description.timelineName = "fx_bench";
  for (const Kind& kind : kKinds) {
    Vexel::TrackInfoStruct entry;
    entry.trackName = kind.member;
    entry.gameObjectName = "icon";
    entry.timelineTrackType = kind.type;
    entry.start = {1, 1, 0};
    // The clip name and duration repeat those written by SequenceJson.
    entry.trackClipStructs.push_back({"c", 100000, {1, 1, 0}});
    description.trackInfoList.push_back(entry);
  }
  return description;
}

// Effects and BareTracks load the value-change sequence, NoOpClips the empty one. Effects alone
// builds units and effect object components; BareTracks binds its curves by hand, and NoOpClips
// binds nothing.
enum class Setup { Effects, BareTracks, NoOpClips };

// Builds the whole scene in its constructor and advances it one frame per Step, so a benchmark
// that creates it before its loop leaves the setup out of the timing.
class EffectFrame {
 public:
  explicit EffectFrame(Setup setup) {
    // The sequence JSON names its track and asset types as strings, so the types are registered
    // before it is loaded.
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    sequencer::RegisterSequencerTypes();
    Vexel::RegisterVexelTypes();
    // The hundred directors share this one asset; bindings are set on each director, so the
    // effects can still drive different icons.
    sequencer::SequenceAsset* sequence =
        sequencer::SequenceAsset::Load("fx_bench", SequenceJson(setup != Setup::NoOpClips)).asset;
    const Vexel::EffectStruct description = Description();
    for (int i = 0; i < kEffects; ++i) {
      auto panel = std::make_shared<Loomkit::GComponent>();
      auto icon = std::make_shared<Loomkit::GImage>();
      icon->SetName("icon");
      panel->AddChild(icon);
      engine::GameObject* go = panel->displayObject()->gameObject();
      auto* director = go->AddComponent<sequencer::Director>();
      // Playback must wait until the sequence and its bindings are in place; both branches below
      // call Play as their last step.
      director->SetPlayOnAwake(false);
      if (setup == Setup::Effects) {
        // As a start builds it once the sequence asset has arrived.
        Vexel::VexelBehaviour* component = Vexel::VexelBehaviour::AddBehaviour(go);
        // The unit and the component are linked in both directions before the start state, the
        // director and the tracks are set up, and Play comes after all of them.
        Vexel::VexelUnit* unit = Vexel::VexelHelper::GetUnit();
        unit->name = description.timelineName;
        unit->vexelBehavor = component;
        component->initUnit(unit);
        Vexel::VexelHelper::InitGObjectStartState(description, go, "fx_bench");
        unit->Init(description.timelineName, director, sequence, 0, {});
        Vexel::VexelHelper::CreateTrackAsset("fx_bench", unit, unit, go, component, description,
                                             nullptr, nullptr);
        unit->Play();
      } else {
        director->SetPlayableAsset(sequence);
        if (setup == Setup::BareTracks) BindCurves(*director, *sequence, *icon);
        director->Play();
      }
      // The vector keeps the panel alive past this turn of the loop; the raw pointers above were
      // all reached through it.
      panels_.push_back(std::move(panel));
    }
    // Two frames run before timing starts, which keeps the work of the first frames out of the
    // results.
    engine_.Step(kFrame);
    engine_.Step(kFrame);
  }
  // Each track to the curve of its kind on the icon, as the handles bind them.
  static void BindCurves(sequencer::Director& director, const sequencer::SequenceAsset& sequence,
                         const Loomkit::GObject& icon) {
    engine::GameObject* target = icon.displayObject()->gameObject();
    // A braced list is evaluated from left to right, so the components are added in the order of
    // kKinds, which is also the track order.
    engine::Object* curves[] = {target->AddComponent<Vexel::AlphaChangeCurve>(),
                                target->AddComponent<Vexel::SizeChangeCurve>(),
                                target->AddComponent<Vexel::SkewChangeCurve>(),
                                target->AddComponent<Vexel::PosChangeCurve>(),
                                target->AddComponent<Vexel::ScaleChangeCurve>(),
                                target->AddComponent<Vexel::RotationChangeCurve>()};
    for (std::size_t i = 0; i < sequence.tracks().size(); ++i) {
      director.SetBinding(sequence.tracks()[i].get(), curves[i]);
    }
  }

  // The panels are disposed of while engine_ still exists, since members are destroyed after this
  // body. CheckUnit then runs once more, after the disposal.
  ~EffectFrame() {
    for (const auto& panel : panels_) panel->Dispose();
    Vexel::VexelHelper::CheckUnit();
  }

  // CheckUnit is called in all three setups, so the call itself does not favour one of them.
  void Step() {
    engine_.Step(kFrame);
    Vexel::VexelHelper::CheckUnit();
  }

 private:
  engine::Engine engine_;
  std::vector<std::shared_ptr<Loomkit::GComponent>> panels_;
};

void EffectsFrame(benchmark::State& state) {
  EffectFrame frame(Setup::Effects);
  for (auto _ : state) frame.Step();
}
BENCHMARK(EffectsFrame);

void NoOpClipsFrame(benchmark::State& state) {
  EffectFrame frame(Setup::NoOpClips);
  for (auto _ : state) frame.Step();
}
BENCHMARK(NoOpClipsFrame);

void BareTracksFrame(benchmark::State& state) {
  EffectFrame frame(Setup::BareTracks);
  for (auto _ : state) frame.Step();
}
BENCHMARK(BareTracksFrame);

}  // namespace

int main(int argc, char** argv) {
  // The pairs split the cost. With frames of 300, 200 and 100 microseconds for effects, bare
  // tracks and no-op clips, first over second gives 3, 1.5 and 2: the whole is the product of the
  // other two.
  return bench::RunWithRatios(argc, argv,
                              {{"EffectsFrame", "NoOpClipsFrame"},
                               {"EffectsFrame", "BareTracksFrame"},
                               {"BareTracksFrame", "NoOpClipsFrame"}});
}

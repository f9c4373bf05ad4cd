/*
 * Checks what loading builds from JSON text and how it reports text that does not fit. Cases that
 * should succeed go through LoadOrFail and inspect the tracks, clips, markers and durations; those
 * that should fail call Load directly, since they need its error string. The two-clip sequence
 * comes from the fixture, and the other texts are written out in each test.
 */
#include "platform/sequencer/sequence_asset.h"

#include <gtest/gtest.h>

#include "platform/sequencer/sequencer_test_fixture.h"

namespace sequencer::testing {
namespace {

using SequenceAssetTest = SequencerTest;

TEST_F(SequenceAssetTest, ReadsTracksClipsAndMarkersInOrder) {
  SequenceAsset* asset = LoadOrFail(kTwoClips);
  ASSERT_EQ(asset->tracks().size(), 2u);
  const Track& clips = *asset->tracks()[0];
  EXPECT_NE(dynamic_cast<const AnimationTrack*>(&clips), nullptr);
  ASSERT_EQ(clips.clips().size(), 2u);
  EXPECT_EQ(clips.clips()[1].displayName, "b");
  EXPECT_EQ(clips.clips()[1].start, 0.75);
  // The end is derived from the start and the length: 0.75 + 0.25 = 1.
  EXPECT_EQ(clips.clips()[1].end(), 1);
  const auto* recorded = dynamic_cast<const RecordingAsset*>(clips.clips()[0].asset.get());
  ASSERT_NE(recorded, nullptr);
  EXPECT_TRUE(recorded->loaded);
  // The label was copied inside the hook, so it would be empty here if the hook had run before the
  // fields were set.
  EXPECT_EQ(recorded->labelWhenLoaded, "a") << "the loaded hook runs once the fields are set";

  const Track& cues = *asset->tracks()[1];
  ASSERT_EQ(cues.markers().size(), 3u);
  // The text lists the markers at 1, 0 and 0.5, so "zero" comes first only if the track sorts
  // them.
  EXPECT_EQ(cues.markers()[0].signal->name(), "zero") << "markers keep time order";
  EXPECT_EQ(cues.markers()[2].signal, SignalAsset::Named("end"));
  EXPECT_EQ(LoadOrFail(kTwoClips)->tracks()[1]->markers()[2].signal, SignalAsset::Named("end"))
      << "one signal asset per name, shared by every sequence";
}

TEST_F(SequenceAssetTest, ACurveFieldReadsItsKeys) {
  SequenceAsset* asset = LoadOrFail(R"({"tracks": [{"type": "sequencer.AnimationTrack",
      "clips": [{"duration": 1, "asset": {"type": "test.RecordingAsset",
        "fields": {"curve": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}}}}]}]})");
  const auto* recorded =
      dynamic_cast<const RecordingAsset*>(asset->tracks()[0]->clips()[0].asset.get());
  ASSERT_NE(recorded, nullptr);
  // With flat tangents the curve from 0 to 1 is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 =
  // 0.15625, exact in float. A straight line would give 0.25.
  EXPECT_EQ(recorded->curve.Evaluate(0.25f), 0.15625f);
  // Past the last key at 1 the curve holds that key's value.
  EXPECT_EQ(recorded->curve.Evaluate(2), 1);
}

// Two tracks are named "x", so an output has to be told apart by its track pointer, not by its
// name.
TEST_F(SequenceAssetTest, OutputsFollowTheTracksAndKeepRepeatedNames) {
  SequenceAsset* asset = LoadOrFail(R"({"tracks": [{"type": "sequencer.AudioTrack", "name": "x"},
      {"type": "sequencer.ControlTrack", "name": "y"}, {"type": "sequencer.ActivationTrack",
      "name": "x"}]})");
  const std::vector<Output> outputs = asset->outputs();
  ASSERT_EQ(outputs.size(), 3u);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(outputs[i].track, asset->tracks()[i]);
    EXPECT_EQ(outputs[i].name, asset->tracks()[i]->name());
  }
  EXPECT_EQ(outputs[2].name, "x");
}

// The clip that ends last need not be listed last: 0.5 + 1 = 1.5 beats the later entry's 0.25. A
// marker at 1.75 on one track outlasts a clip ending at 1 on another, and a written duration of
// 0.5 is kept although a marker lies beyond it.
TEST_F(SequenceAssetTest, WithoutADurationTheLatestClipEndOrMarkerCounts) {
  const struct {
    const char* json;
    double duration;
  } cases[] = {
      {R"({"duration": 2, "tracks": []})", 2},
      {R"({"tracks": []})", 0},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack",
          "clips": [{"start": 0.5, "duration": 1}, {"start": 0, "duration": 0.25}]}]})",
       1.5},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack", "clips": [{"start": 0, "duration": 1}]},
          {"type": "sequencer.SignalTrack", "markers": [{"time": 1.75}]}]})",
       1.75},
      {R"({"duration": 0.5, "tracks": [{"type": "sequencer.SignalTrack",
          "markers": [{"time": 1.75}]}]})",
       0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    SequenceAsset* asset = LoadOrFail(c.json);
    // LoadOrFail reports a failed load but still returns null, so the test has to stop here before
    // the pointer is used.
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->duration(), c.duration);
  }
}

// Each case pairs a text with a part its error must contain: a type name, a field written as type
// and field joined by a dot, a quoted key or an asset key. Matching a part leaves the rest of the
// wording free to change.
TEST_F(SequenceAssetTest, ALoadFailsNamingTheTypeOrFieldThatDoesNotFit) {
  const struct {
    const char* json;
    const char* named;
  } cases[] = {
      {R"({"tracks": [{"type": "Vexel.AlphaControlTrack"}]})", "Vexel.AlphaControlTrack"},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack", "clips": [{"asset":
          {"type": "Vexel.AlphaControlAsset"}}]}]})",
       "Vexel.AlphaControlAsset"},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack", "clips": [{"asset":
          {"type": "test.RecordingAsset", "fields": {"colour": 1}}}]}]})",
       "test.RecordingAsset.colour"},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack", "clips": [{"asset":
          {"type": "test.RecordingAsset", "fields": {"label": [1]}}}]}]})",
       "test.RecordingAsset.label"},
      {R"({"tracks": [{"type": "test.RecordingAsset"}]})", "test.RecordingAsset is not a track"},
      {R"({"tracks": [{"type": "sequencer.SignalTrack", "markers": [{"time": "soon"}]}]})",
       "\"time\""},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack", "clips": [{"asset":
          {"type": "test.RecordingAsset", "fields": {"label": {"asset": "fx/a.prefab"}}}}]}]})",
       "fx/a.prefab"},
      {R"({"tracks": [{"type": "sequencer.AnimationTrack", "clips": [{"asset":
          {"type": "test.RecordingAsset", "fields": {"curve": {"keys": 3}}}}]}]})",
       "test.RecordingAsset.curve"},
      {R"([1, 2])", "not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Fails by return value, not by exception: the asset is null and the error is filled.
    const SequenceAsset::Loaded loaded = SequenceAsset::Load("broken", c.json);
    EXPECT_EQ(loaded.asset, nullptr);
    EXPECT_NE(loaded.error.find(c.named), std::string::npos) << loaded.error;
  }
}

}  // namespace
}  // namespace sequencer::testing

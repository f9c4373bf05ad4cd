/*
 * Fixes how descriptions are read, from a complete one down to text that is none. Each test passes
 * JSON to ReadEffectStruct and checks either the resulting struct or the error text. Together they
 * draw the line between input that is tolerated, such as missing keys, nulls, unknown keys and
 * misfit scalars, and input that fails the whole reading, such as broken JSON or a wrong
 * container.
 */
#include "effects/effect_struct.h"

#include <gtest/gtest.h>

#include <string>

namespace Vexel {
namespace {

// The two tracks give "animationCurve" as an object and as a list. The reader never asks for that
// key, so neither form may cause a failure, although a wrong container under a known key would.
constexpr const char* kEveryKey = R"({
  "pkgPath": "Assets/UI/Battle", "pkgName": "Battle", "pkgItemName": "HitPanel",
  "gameObjectName": "HitPanel", "timelineName": "fx_hit_seq", "mode": 1,
  "trackInfoList": [
    {"trackName": "fade", "gameObjectName": "icon/glow", "lmkUrl": "ui://Battle/glow",
     "particleName": "fx_spark",
     "animationCurve": {"serializedVersion": "2", "m_Curve": [{"time": 0, "value": 1}],
                        "m_PreInfinity": 2, "m_PostInfinity": 2},
     "timelineTrackType": 7, "start": {"x": 0.5, "y": 0, "z": 0},
     "trackClipStructs": [
       {"clipName": "in", "endTime": 0.25, "dest": {"x": 1, "y": 0, "z": 0}},
       {"clipName": "out", "endTime": 1.5, "dest": {"x": 0, "y": 0, "z": 0}}]},
    {"trackName": "move", "gameObjectName": "icon", "lmkUrl": "", "particleName": "",
     "animationCurve": [1, 2, 3], "timelineTrackType": 11,
     "start": {"x": -10, "y": 20.5, "z": 3}, "trackClipStructs": []}]
})";

TEST(EffectStructTest, ADescriptionWithEveryKeyReadsWhole) {
  const EffectStructReading read = ReadEffectStruct(kEveryKey);
  // The optional is checked before it is dereferenced, and a failure prints the reader's reason.
  ASSERT_TRUE(read.effect) << read.error;
  const EffectStruct& effect = *read.effect;
  EXPECT_EQ(effect.pkgPath, "Assets/UI/Battle");
  EXPECT_EQ(effect.pkgName, "Battle");
  EXPECT_EQ(effect.pkgItemName, "HitPanel");
  EXPECT_EQ(effect.gameObjectName, "HitPanel");
  EXPECT_EQ(effect.timelineName, "fx_hit_seq");
  EXPECT_EQ(effect.mode, 1);
  ASSERT_EQ(effect.trackInfoList.size(), 2u);

  const TrackInfoStruct& fade = effect.trackInfoList[0];
  EXPECT_EQ(fade.trackName, "fade");
  EXPECT_EQ(fade.gameObjectName, "icon/glow");
  EXPECT_EQ(fade.lmkUrl, "ui://Battle/glow");
  EXPECT_EQ(fade.particleName, "fx_spark");
  EXPECT_EQ(fade.timelineTrackType, TimelineTrackType::alpha);
  // The fractions used here, such as 0.5, 0.25 and 20.5, are exact in binary, so floats can be
  // compared for equality.
  EXPECT_EQ(fade.start, (engine::Vector3{0.5f, 0, 0}));
  ASSERT_EQ(fade.trackClipStructs.size(), 2u);
  EXPECT_EQ(fade.trackClipStructs[0].clipName, "in");
  EXPECT_EQ(fade.trackClipStructs[0].endTime, 0.25f);
  EXPECT_EQ(fade.trackClipStructs[0].dest, (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(fade.trackClipStructs[1].clipName, "out");
  EXPECT_EQ(fade.trackClipStructs[1].endTime, 1.5f);

  const TrackInfoStruct& move = effect.trackInfoList[1];
  // The second track proves that list items are read independently: it has its own kind, negative
  // and fractional start values, and an empty clip list where the first has two clips.
  EXPECT_EQ(move.timelineTrackType, TimelineTrackType::position);
  EXPECT_EQ(move.start, (engine::Vector3{-10, 20.5f, 3}));
  EXPECT_TRUE(move.trackClipStructs.empty());
}

// Descriptions store kinds as bare numbers, so this table ties each enumerator to its number;
// reordering the enum would change the meaning of existing data and fail here.
TEST(EffectStructTest, KindsAreReadByNumberAndKeptOutsideTheirRange) {
  const std::pair<int, TimelineTrackType> kinds[] = {
      {0, TimelineTrackType::activation},
      {1, TimelineTrackType::animation},
      {2, TimelineTrackType::audio},
      {3, TimelineTrackType::control},
      {4, TimelineTrackType::signal},
      {5, TimelineTrackType::refEffect},
      {6, TimelineTrackType::particle},
      {7, TimelineTrackType::alpha},
      {8, TimelineTrackType::size},
      {9, TimelineTrackType::skew},
      {10, TimelineTrackType::color},
      {11, TimelineTrackType::position},
      {12, TimelineTrackType::scale},
      {13, TimelineTrackType::rotation},
      {14, TimelineTrackType::moveToDest},
      {15, TimelineTrackType::playableControl},
      {16, static_cast<TimelineTrackType>(16)},
      {-1, static_cast<TimelineTrackType>(-1)},
  };
  // Each number is put into a minimal description with one track. 16 and -1 lie just outside the
  // named kinds and must come through unchanged, neither clamped nor replaced by the default.
  for (const auto& [number, kind] : kinds) {
    SCOPED_TRACE(number);
    const EffectStructReading read = ReadEffectStruct(
        R"({"trackInfoList": [{"timelineTrackType": )" + std::to_string(number) + "}]}");
    ASSERT_TRUE(read.effect) << read.error;
    // `at` throws on an empty list, so a lost track fails the test instead of reading out of
    // bounds.
    EXPECT_EQ(read.effect->trackInfoList.at(0).timelineTrackType, kind);
  }
}

// Covers three ways of giving no value: a key left out, an empty list and an explicit null. They
// all end in the default, and none is an error.
TEST(EffectStructTest, EmptyListsAndMissingKeysKeepTheDefaults) {
  const EffectStructReading empty = ReadEffectStruct(
      R"({"timelineName": "intro", "trackInfoList": [{"trackName": "a", "trackClipStructs": []}]})");
  ASSERT_TRUE(empty.effect) << empty.error;
  EXPECT_EQ(empty.effect->timelineName, "intro");
  EXPECT_EQ(empty.effect->mode, 0);
  EXPECT_EQ(empty.effect->pkgName, "");
  const TrackInfoStruct& track = empty.effect->trackInfoList.at(0);
  EXPECT_EQ(track.timelineTrackType, TimelineTrackType::activation);
  EXPECT_EQ(track.start, engine::Vector3{});
  EXPECT_TRUE(track.trackClipStructs.empty());

  // A null "mode" has to behave like a missing one and stay 0.
  const EffectStructReading none = ReadEffectStruct(R"({"trackInfoList": [], "mode": null})");
  ASSERT_TRUE(none.effect) << none.error;
  EXPECT_TRUE(none.effect->trackInfoList.empty());
  EXPECT_EQ(none.effect->mode, 0);
}

TEST(EffectStructTest, UnknownKeysAndScalarsOfAnotherKindArePassedOver) {
  // Mixes good and misfit values in the same records, so the test also shows that skipping one
  // field does not stop the reading of its neighbours, such as "pkgName" after the bad "mode".
  const EffectStructReading read = ReadEffectStruct(R"({
    "version": 3, "timelineName": 5, "mode": "loop", "pkgName": "Battle",
    "trackInfoList": [{"trackName": "a", "extra": {"deep": [1]}, "timelineTrackType": 7.5,
                       "start": {"x": "1", "y": 2, "w": 9},
                       "trackClipStructs": [{"endTime": true, "dest": {"z": 4}, "more": 1}]}]})");
  ASSERT_TRUE(read.effect) << read.error;
  EXPECT_EQ(read.effect->timelineName, "");
  EXPECT_EQ(read.effect->mode, 0);
  EXPECT_EQ(read.effect->pkgName, "Battle");
  const TrackInfoStruct& track = read.effect->trackInfoList.at(0);
  EXPECT_EQ(track.trackName, "a");
  // 7.5 is not an integer, so it is passed over rather than cut down to 7, which would have been
  // alpha.
  EXPECT_EQ(track.timelineTrackType, TimelineTrackType::activation);
  // The string "1" is not converted and leaves x at 0, y is read as 2, z is missing, and "w" is
  // ignored.
  EXPECT_EQ(track.start, (engine::Vector3{0, 2, 0}));
  // JSON true is no number, so it does not become 1.
  EXPECT_EQ(track.trackClipStructs.at(0).endTime, 0);
  EXPECT_EQ(track.trackClipStructs.at(0).dest, (engine::Vector3{0, 0, 4}));
}

// Broken syntax and wrong containers both come back as an error text with no effect set; nothing
// is thrown to the caller.
TEST(EffectStructTest, TextThatIsNoDescriptionIsAFailureSayingWhy) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The first two are rejected by the parser, the next two are valid JSON but no object, and the
  // rest put a wrong container deeper and deeper. In the case with two tracks the empty first one
  // is accepted, so the error must name index 1.
  const Case cases[] = {
      {R"({"timelineName": "fx_hit")", "parse error"},
      {"", "parse error"},
      {"[1, 2]", "the description is not a record"},
      {R"("fx_hit")", "the description is not a record"},
      {R"({"trackInfoList": 3})", "trackInfoList is not a list"},
      {R"({"trackInfoList": {}})", "trackInfoList is not a list"},
      {R"({"trackInfoList": [7]})", "trackInfoList[0] is not a record"},
      {R"({"trackInfoList": [{"start": [1, 2, 3]}]})", "trackInfoList[0].start is not a record"},
      {R"({"trackInfoList": [{}, {"trackClipStructs": "none"}]})",
       "trackInfoList[1].trackClipStructs is not a list"},
      {R"({"trackInfoList": [{"trackClipStructs": [{"dest": 1}]}]})",
       "trackInfoList[0].trackClipStructs[0].dest is not a record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const EffectStructReading read = ReadEffectStruct(c.json);
    EXPECT_FALSE(read.effect);
    // Searches for a part of the message, since the parser adds details of its own around "parse
    // error".
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

}  // namespace
}  // namespace Vexel

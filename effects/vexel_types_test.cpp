/*
 * Checks the registered names from the outside, by loading content that uses them and reading the
 * resulting C++ objects. The first test puts one clip of each value-change track into a sequence
 * asset, the second builds an object whose components are the curves and the effect component, and
 * the third looks up track kinds in the registry. Both content tests leave out some vector and
 * colour components on purpose, so they also pin down the defaults: 0 for a missing coordinate, 1
 * for a missing alpha. A string changed in the registration without the same change here makes a
 * test fail.
 */
#include "effects/vexel_types.h"

#include <gtest/gtest.h>

#include "effects/alpha_control_track.h"
#include "effects/color_control_track.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "effects/timeline_track_type.h"
#include "effects/value_change_test_fixture.h"
#include "platform/engine/object_template.h"

namespace Vexel::testing {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Builds on the fixture shared with other value-change tests and adds a typed lookup of clip
// assets.
class VexelTypesTest : public ValueChangeTest {
 protected:
  // The clip asset of the track named `name`.
  template <class Asset>
  static const Asset* AssetOf(const sequencer::SequenceAsset& sequence, const std::string& name) {
    // The first track with the name decides the result. A missing track and an asset of another
    // type both give null, so one ASSERT_NE in the test covers both cases. The pointer belongs to
    // the sequence and must not outlive it.
    for (const auto& track : sequence.tracks()) {
      // at(0) throws when the track has no clip, which would fail the test rather than read past
      // the end.
      if (track->name() == name)
        return dynamic_cast<const Asset*>(track->clips().at(0).asset.get());
    }
    return nullptr;
  }
};

// Makes the JSON for one track with one clip. Track("Size", ...) gives the type
// "Vexel.SizeControlTrack", the name "Size" and an asset of type "Vexel.SizeControlAsset". The
// given fields are pasted in after the common ones, so they must be a comma-separated list without
// surrounding braces.
std::string Track(const std::string& member, const std::string& fields) {
  return R"({"type": "Vexel.)" + member + R"(ControlTrack", "name": ")" + member +
         R"(", "clips": [{"start": 0, "duration": 1, "asset": {"type": "Vexel.)" + member +
         R"(ControlAsset", "fields": {"startTime": 0.5, "endTime": 1.5, "animationCurve": )" +
         kLinear + ", " + fields + "}}}]}";
}

// Covers all seven members in one asset, so that a missing or misspelt registration of any of them
// shows up here.
TEST_F(VexelTypesTest, SequenceAssetsNameTheTracksAndSetEveryClipAssetFieldByName) {
  const std::string json =
      R"({"tracks": [)" +
      Track("Alpha", R"("startAlpha": 0.25, "destAlpha": 0.75, "originAlpha": 0.5)") + ", " +
      Track("Pos", R"("startPos": {"x": 1}, "destPos": {"y": 2}, "originPos": {"z": 3})") + ", " +
      Track("Color", R"("startColor": {"r": 1, "g": 0.5}, "destColor": {"b": 1, "a": 0.25})") +
      ", " + Track("Rotation", R"("startRotation": {"x": 1}, "destRotation": {"y": 2},
                           "originRotation": {"z": 3})") +
      ", " + Track("Scale", R"("startScale": {"x": 1, "y": 2}, "destScale": {"x": 3, "y": 4})") +
      ", " + Track("Size", R"("startSize": {"x": 5, "y": 6}, "destSize": {"x": 7, "y": 8})") +
      ", " + Track("Skew", R"("startSkew": {"x": 9}, "destSkew": {"y": 10})") + "]}";
  // The loaded result must stay in scope, because the sequence reference and the asset pointers
  // below all point into it.
  const sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load("fx_all", json);
  // A fatal check is needed as the next line dereferences the pointer. The loader's error is
  // printed to show which name was refused.
  ASSERT_NE(loaded.asset, nullptr) << loaded.error;
  const sequencer::SequenceAsset& sequence = *loaded.asset;
  // The indexes follow the order of the Track calls above, with Pos at 1 and Color at 2. The casts
  // prove that each name made its own track class and not just some track.
  EXPECT_NE(dynamic_cast<const AlphaControlTrack*>(sequence.tracks().at(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<const PosControlTrack*>(sequence.tracks().at(1).get()), nullptr);
  EXPECT_NE(dynamic_cast<const ColorControlTrack*>(sequence.tracks().at(2).get()), nullptr);
  EXPECT_NE(dynamic_cast<const RotationControlTrack*>(sequence.tracks().at(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<const ScaleControlTrack*>(sequence.tracks().at(4).get()), nullptr);
  EXPECT_NE(dynamic_cast<const SizeControlTrack*>(sequence.tracks().at(5).get()), nullptr);
  EXPECT_NE(dynamic_cast<const SkewControlTrack*>(sequence.tracks().at(6).get()), nullptr);

  const auto* alpha = AssetOf<AlphaControlAsset>(sequence, "Alpha");
  ASSERT_NE(alpha, nullptr);
  // The values 0.25, 0.75 and 0.5 have exact binary forms, so plain equality is enough.
  EXPECT_EQ(alpha->startAlpha, 0.25f);
  EXPECT_EQ(alpha->destAlpha, 0.75f);
  EXPECT_EQ(alpha->originAlpha, 0.5f);
  const auto* pos = AssetOf<PosControlAsset>(sequence, "Pos");
  ASSERT_NE(pos, nullptr);
  // Each position sets a different coordinate, so swapped fields would be noticed: destPos gives
  // just y as 2 and must read as 0, 2, 0.
  EXPECT_EQ(pos->startPos, (Vector3{1, 0, 0}));
  EXPECT_EQ(pos->destPos, (Vector3{0, 2, 0}));
  EXPECT_EQ(pos->originPos, (Vector3{0, 0, 3}));

  const auto* color = AssetOf<ColorControlAsset>(sequence, "Color");
  ASSERT_NE(color, nullptr);
  // The times and the curve come from the common part of Track and the shared asset base, so
  // checking them on one member is enough.
  EXPECT_EQ(color->startTime, 0.5);
  EXPECT_EQ(color->endTime, 1.5);
  ASSERT_NE(color->animationCurve, nullptr);
  // The linear curve from the fixture has two keys, so a length of 2 shows that the property
  // setter stored it.
  EXPECT_EQ(color->animationCurve->length(), 2);
  // The JSON gives red and green alone. Blue falls back to 0 and alpha to 1, while destColor below
  // sets its alpha to 0.25 explicitly.
  EXPECT_EQ(color->startColor, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(color->destColor, (Color{0, 0, 1, 0.25f}));
  const auto* rotation = AssetOf<RotationControlAsset>(sequence, "Rotation");
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->startRotation, (Vector3{1, 0, 0}));
  EXPECT_EQ(rotation->destRotation, (Vector3{0, 2, 0}));
  EXPECT_EQ(rotation->originRotation, (Vector3{0, 0, 3}));
  const auto* scale = AssetOf<ScaleControlAsset>(sequence, "Scale");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->startScale, (Vector2{1, 2}));
  EXPECT_EQ(scale->destScale, (Vector2{3, 4}));
  const auto* size = AssetOf<SizeControlAsset>(sequence, "Size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->startSize, (Vector2{5, 6}));
  EXPECT_EQ(size->destSize, (Vector2{7, 8}));
  const auto* skew = AssetOf<SkewControlAsset>(sequence, "Skew");
  ASSERT_NE(skew, nullptr);
  // The two skews set opposite coordinates, giving 9, 0 and 0, 10.
  EXPECT_EQ(skew->startSkew, (Vector2{9, 0}));
  EXPECT_EQ(skew->destSkew, (Vector2{0, 10}));
}

// Components are made through the registered constructors here, so this also shows that each curve
// can be constructed by name.
TEST_F(VexelTypesTest, TemplatesMakeTheCurvesAndTheEffectObjectByName) {
  const engine::ObjectTemplate::Result built = engine::ObjectTemplate::BuildFromText(R"({
    "name": "fx", "components": [
      {"type": "Vexel.VexelBehaviour", "fields": {"shareMaterialBool": true, "skipDestCheck": true}},
      {"type": "Vexel.ScaleChangeCurve",
       "fields": {"start": {"x": 1}, "dest": {"y": 2}, "origin": {"x": 3}, "offset": {"y": 4}}},
      {"type": "Vexel.RotationChangeCurve", "fields": {"offset": {"z": 5}}},
      {"type": "Vexel.ColorChangeCurve", "fields": {"dest": {"g": 1}}},
      {"type": "Vexel.PosChangeCurve",
       "fields": {"offset": {"x": 6}, "deltaPos": {"y": 7}, "isInit": true}},
      {"type": "Vexel.AlphaChangeCurve", "fields": {"start": 0.5, "dest": 0.25}},
      {"type": "Vexel.SizeChangeCurve"}, {"type": "Vexel.SkewChangeCurve"}]})");
  // The build must have succeeded before root is used, hence the fatal check.
  ASSERT_TRUE(built.ok()) << built.error;
  const auto* effectObject = built.root->GetComponent<VexelBehaviour>();
  ASSERT_NE(effectObject, nullptr);
  EXPECT_TRUE(effectObject->shareMaterialBool);
  EXPECT_TRUE(effectObject->skipDestCheck);
  const auto* scale = built.root->GetComponent<ScaleChangeCurve>();
  ASSERT_NE(scale, nullptr);
  // start, dest and origin arrive through the generic curve base and offset through the scale
  // curve itself, so one component exercises both layers.
  EXPECT_EQ(scale->start, (Vector2{1, 0}));
  EXPECT_EQ(scale->dest, (Vector2{0, 2}));
  EXPECT_EQ(scale->origin, (Vector2{3, 0}));
  EXPECT_EQ(scale->offset, (Vector2{0, 4}));
  const auto* rotation = built.root->GetComponent<RotationChangeCurve>();
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->offset, (Vector3{0, 0, 5}));
  const auto* color = built.root->GetComponent<ColorChangeCurve>();
  ASSERT_NE(color, nullptr);
  // With green alone given, red and blue are 0 and alpha is 1.
  EXPECT_EQ(color->dest, (Color{0, 1, 0, 1}));
  const auto* pos = built.root->GetComponent<PosChangeCurve>();
  ASSERT_NE(pos, nullptr);
  // offset and deltaPos use different axes, so a mix-up between the two fields would fail.
  EXPECT_EQ(pos->offset, (Vector3{6, 0, 0}));
  EXPECT_EQ(pos->deltaPos, (Vector3{0, 7, 0}));
  EXPECT_TRUE(pos->isInit);
  const auto* alpha = built.root->GetComponent<AlphaChangeCurve>();
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->start, 0.5f);
  EXPECT_EQ(alpha->dest, 0.25f);
  // These two have no fields in the template, so their presence is all there is to check.
  EXPECT_NE(built.root->GetComponent<SizeChangeCurve>(), nullptr);
  EXPECT_NE(built.root->GetComponent<SkewChangeCurve>(), nullptr);
}

// The enum is looked up in the global registry, so its registration must have run before this
// test.
TEST_F(VexelTypesTest, TrackKindsAreNamed) {
  const reflect::Type* kinds = reflect::Registry::Global().Find("Vexel.TimelineTrackType");
  ASSERT_NE(kinds, nullptr);
  // A sample of six kinds is compared by value, and the total below guards the rest of the list.
  const std::pair<const char*, TimelineTrackType> named[] = {
      {"activation", TimelineTrackType::activation},
      {"refEffect", TimelineTrackType::refEffect},
      {"alpha", TimelineTrackType::alpha},
      {"color", TimelineTrackType::color},
      {"moveToDest", TimelineTrackType::moveToDest},
      {"playableControl", TimelineTrackType::playableControl}};
  for (const auto& [name, kind] : named) {
    // A missing name must stop the test before its value is read.
    const reflect::EnumConstant* constant = kinds->FindConstant(name);
    ASSERT_NE(constant, nullptr) << name;
    EXPECT_EQ(constant->value, static_cast<std::int64_t>(kind)) << name;
  }
  // Fails when a kind is added or dropped, as a reminder to update the names with the enum.
  EXPECT_EQ(kinds->constants().size(), 16u);
}

}  // namespace
}  // namespace Vexel::testing

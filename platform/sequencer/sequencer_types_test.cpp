/*
 * Loads a small sequence from JSON and reads it back through reflect::Get, as a generic caller
 * would, to check the registered members and the inherited one.
 */
#include "platform/sequencer/sequencer_types.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/reflect/access.h"
#include "platform/sequencer/sequence_asset.h"

namespace sequencer {
namespace {

TEST(SequencerTypesTest, ASequenceAssetShowsItsDurationOutputsAndObjectMembers) {
  engine::RegisterEngineTypes();
  RegisterSequencerTypes();
  // Repeated on purpose: the lookups below must work the same after a second registration.
  RegisterSequencerTypes();
  engine::Engine engine;
  SequenceAsset::Loaded loaded = SequenceAsset::Load("intro", R"({"duration": 2, "tracks": [
      {"type": "sequencer.SignalTrack", "name": "cue"},
      {"type": "sequencer.ActivationTrack", "name": "cue"}]})");
  ASSERT_NE(loaded.asset, nullptr) << loaded.error;
  const reflect::Value value(reflect::Reference(loaded.asset));
  EXPECT_EQ(reflect::Get(value, "duration").value, reflect::Value(2.0));
  // SequenceAsset registers no `name` itself, so this lookup succeeds only through its
  // engine::Object base.
  EXPECT_EQ(reflect::Get(value, "name").value, reflect::Value("intro"));
  const reflect::Value outputs = reflect::Get(value, "outputs").value;
  ASSERT_EQ(outputs.kind(), reflect::Value::Kind::List);
  ASSERT_EQ(outputs.AsList().size(), 2u);
  // Both tracks are called "cue", so the name cannot tell them apart; the pointer check below
  // proves that output 1 belongs to track 1.
  const reflect::Value second = outputs.AsList()[1];
  EXPECT_EQ(reflect::Get(second, "name").value, reflect::Value("cue"));
  EXPECT_EQ(reflect::Get(second, "track").value.AsObject().pointer,
            static_cast<void*>(loaded.asset->tracks()[1].get()));
}

}  // namespace
}  // namespace sequencer

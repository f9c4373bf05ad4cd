#include "platform/sequencer/sequencer_types.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/reflect/access.h"
#include "platform/sequencer/sequence_asset.h"

namespace sequencer {
namespace {

TEST(SequencerTypesTest, ASequenceAssetShowsItsTextAndItsObjectMembers) {
  engine::RegisterEngineTypes();
  RegisterSequencerTypes();
  RegisterSequencerTypes();
  engine::Engine engine;
  auto* asset = engine.CreateObject<SequenceAsset>("intro", R"({"tracks":[]})");
  const reflect::Value value(reflect::Reference(asset));
  EXPECT_EQ(reflect::Get(value, "json").value, reflect::Value(R"({"tracks":[]})"));
  EXPECT_EQ(reflect::Get(value, "name").value, reflect::Value("intro"));
}

}  // namespace
}  // namespace sequencer

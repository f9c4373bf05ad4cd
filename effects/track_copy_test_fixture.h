#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/vexel_behaviour.h"
#include "effects/vexel_types.h"
#include "effects/vexel_unit.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/sequencer_types.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_test_content.h"

namespace Vexel::testing {

// Particle and move-to templates packed with the real packer and copied through the asset
// facade; directors on effect objects (a director, then the effect object component with a
// unit) play sequence assets parsed from JSON, stepped by frames of 0.125 s. The UI is 1080
// high (stage camera size 5) with an adapter scale of 1.
class TrackCopyTest : public Loomkit::testing::UIContentTest {
 protected:
  static constexpr double kFrame = 0.125;

  struct Effect {
    sequencer::Director* director = nullptr;
    VexelBehaviour* behaviour = nullptr;
    std::shared_ptr<VexelUnit> unit;
  };

  TrackCopyTest() {
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    sequencer::RegisterSequencerTypes();
    RegisterVexelTypes();
    engine::Screen::SetResolution(1920, 1080);
    Loomkit::Stage::inst();
    Loomkit::UIContentScaler::adapterScale = 1;
  }

  // Under "VX/Effects/" + group + "/": a template object description.
  void WriteTemplate(const std::string& name, const std::string& description) {
    Write("VX/Effects/" + name.substr(0, name.find('_')) + "/" + name + ".prefab", description);
  }

  // A paused effect on a new object; its sequence's first track bound to `bound`. Without
  // `withUnit` the effect object component has none.
  Effect MakeEffect(const std::string& json, engine::Object* bound, bool withUnit = true) {
    Effect effect;
    sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load("fx_test", json);
    EXPECT_NE(loaded.asset, nullptr) << loaded.error;
    if (loaded.asset == nullptr) return effect;
    engine::GameObject* owner = engine::GameObject::Create("effect");
    effect.director = owner->AddComponent<sequencer::Director>();
    effect.director->SetPlayOnAwake(false);
    effect.director->SetPlayableAsset(loaded.asset);
    effect.director->SetBinding(loaded.asset->tracks().at(0).get(), bound);
    effect.behaviour = owner->AddComponent<VexelBehaviour>();
    if (withUnit) {
      effect.unit = std::make_shared<VexelUnit>();
      effect.behaviour->initUnit(effect.unit.get());
    }
    return effect;
  }

  // The clip asset of the first clip of the effect's first track.
  template <class Asset>
  static Asset* FirstClip(const Effect& effect) {
    return dynamic_cast<Asset*>(
        effect.director->playableAsset()->tracks().at(0)->clips().at(0).asset.get());
  }

  void StepFrames(int count) {
    for (int i = 0; i < count; ++i) engine.Step(kFrame);
  }

  // Steps until `ready` holds, at most `limit` frames; whether it did.
  template <class Ready>
  bool StepUntil(Ready ready, int limit = 20) {
    for (int i = 0; i < limit && !ready(); ++i) StepFrames(1);
    return ready();
  }
};

}  // namespace Vexel::testing

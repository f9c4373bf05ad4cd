/*
 * Checks that references between assets, written by key in the source JSON, become live pointers
 * when packed content is loaded. The fixture registers the types and writes its sources, then each
 * test packs them, starts the catalogue and loads by key. One test follows good references through
 * a prefab and a sequence; the other loads four broken sources and reads the error text.
 */
#include <gtest/gtest.h>

#include "platform/engine/asset_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/material.h"
#include "platform/engine/renderer.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/transform.h"
#include "platform/reflect/class_builder.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/sequencer_types.h"
#include "tools/pack/packed_content_fixture.h"

namespace pack::testing {
namespace {

// A clip asset with one field for each kind of reference under test: a template, a component of a
// template, and a plain asset. The null defaults make an unresolved field visible.
struct SpawnAsset : sequencer::ClipAsset {
  engine::GameObject* prefab = nullptr;
  engine::Transform* anchor = nullptr;
  engine::TextAsset* script = nullptr;
};

class AssetReferenceTest : public PackedContentTest {
 protected:
  // Registration has to come before any load, since the JSON names types by their registered
  // strings. The sources are only written here; each test packs them, the broken ones included, so
  // their faults must surface at load and not in PackOrFail.
  AssetReferenceTest() {
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    sequencer::RegisterSequencerTypes();
    reflect::Class<SpawnAsset>("packtest.SpawnAsset")
        .Base<sequencer::ClipAsset>()
        .Constructor<>()
        .Field("prefab", &SpawnAsset::prefab)
        .Field("anchor", &SpawnAsset::anchor)
        .Field("script", &SpawnAsset::script);
    WriteSource("fx/holder.prefab", Bytes(R"({"name": "holder", "components": [
        {"type": "engine.Renderer", "fields": {"sharedMaterial": {"asset": "ui/login/panel.mat"}}},
        {"type": "sequencer.Director", "fields": {"playableAsset": {"asset": "fx/show.playable"},
                                                  "wrapMode": 1}}]})"));
    // The prefab and anchor fields name the same key, yet one expects a game object and the other
    // a transform.
    WriteSource("fx/show.playable", Bytes(R"({"tracks": [{"type": "sequencer.ControlTrack",
        "clips": [{"start": 0, "duration": 1, "asset": {"type": "packtest.SpawnAsset",
          "fields": {"prefab": {"asset": "ui/login/panel.prefab"},
                     "anchor": {"asset": "ui/login/panel.prefab"},
                     "script": {"asset": "main.lua"}}}}]}]})"));
    // No source has the key nowhere.lua, so the reference cannot be resolved.
    WriteSource("fx/missing.playable", Bytes(R"({"tracks": [{"type": "sequencer.ControlTrack",
        "clips": [{"asset": {"type": "packtest.SpawnAsset",
                             "fields": {"script": {"asset": "nowhere.lua"}}}}]}]})"));
    // The key exists, but it is a material and the field takes a text asset.
    WriteSource("fx/misfit.playable", Bytes(R"({"tracks": [{"type": "sequencer.ControlTrack",
        "clips": [{"asset": {"type": "packtest.SpawnAsset",
                             "fields": {"script": {"asset": "ui/login/panel.mat"}}}}]}]})"));
    WriteSource("fx/unknown.playable",
                Bytes(R"({"tracks": [{"type": "Vexel.NoSuchTrack", "name": "t"}]})"));
    // The prefab's own renderer names the prefab itself, so resolving the reference leads back to
    // the asset being loaded.
    WriteSource("fx/self.prefab", Bytes(R"({"components": [{"type": "engine.Renderer",
        "fields": {"sharedMaterial": {"asset": "fx/self.prefab"}}}]})"));
  }

  template <class T>
  catalog::AsyncOperationHandle<T> Load(const std::string& key) {
    // Loads synchronously, so the handle can be checked at once without stepping the engine.
    return catalog.LoadAssetSync<T>(key);
  }
};

TEST_F(AssetReferenceTest, TemplatesAndSequencesGetTheAssetsTheyName) {
  PackOrFail();
  Start();
  auto holder = Load<engine::GameObject>("fx/holder.prefab");
  ASSERT_EQ(holder.Status(), catalog::AsyncOperationStatus::Succeeded)
      << holder.OperationException();
  engine::Material* material = holder.Result()->GetComponent<engine::Renderer>()->sharedMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_FLOAT_EQ(material->GetFloat("_Alpha"), 0.5f);
  auto* director = holder.Result()->GetComponent<sequencer::Director>();
  ASSERT_NE(director, nullptr);
  ASSERT_NE(director->playableAsset(), nullptr);
  EXPECT_EQ(director->playableAsset()->name(), "show");
  // The sequence's single clip starts at 0 and lasts 1, so the director's duration is 1.
  EXPECT_EQ(director->duration(), 1);
  // The source's wrapMode of 1 arrives as the enum value kWrapLoop.
  EXPECT_EQ(director->wrapMode(), sequencer::Director::kWrapLoop);

  auto show = Load<sequencer::SequenceAsset>("fx/show.playable");
  ASSERT_EQ(show.Status(), catalog::AsyncOperationStatus::Succeeded) << show.OperationException();
  // The clip holds its asset by a base type, so the cast also proves that the registered
  // constructor made a SpawnAsset.
  const auto* spawn =
      dynamic_cast<const SpawnAsset*>(show.Result()->tracks()[0]->clips()[0].asset.get());
  ASSERT_NE(spawn, nullptr);
  ASSERT_NE(spawn->prefab, nullptr);
  EXPECT_EQ(spawn->prefab->name(), "panel");
  EXPECT_TRUE(spawn->prefab->isTemplate());
  ASSERT_NE(spawn->anchor, nullptr) << "a transform field takes the template root's transform";
  EXPECT_EQ(spawn->anchor->gameObject()->name(), "panel");
  ASSERT_NE(spawn->script, nullptr);
  EXPECT_EQ(spawn->script->text(), "print('main')");
}

TEST_F(AssetReferenceTest, ALoadFailsNamingWhatItCannotResolve) {
  PackOrFail();
  Start();
  const struct {
    const char* key;
    std::vector<std::string> named;
  } cases[] = {
      {"fx/missing.playable", {"packtest.SpawnAsset.script", "nowhere.lua"}},
      {"fx/misfit.playable", {"packtest.SpawnAsset.script", "ui/login/panel.mat"}},
      {"fx/unknown.playable", {"Vexel.NoSuchTrack"}},
      {"fx/self.prefab", {"sharedMaterial", "fx/self.prefab"}},
  };
  // Every case is requested as the base type Object, so the failure comes from the content and not
  // from the requested type. The message must contain each listed string, which for a bad
  // reference means both the field and the key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto failed = Load<engine::Object>(c.key);
    ASSERT_EQ(failed.Status(), catalog::AsyncOperationStatus::Failed);
    for (const std::string& name : c.named) {
      EXPECT_NE(failed.OperationException().find(name), std::string::npos)
          << failed.OperationException();
    }
  }
}

}  // namespace
}  // namespace pack::testing

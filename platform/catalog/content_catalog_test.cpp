/*
 * Feeds JSON literals to the two readers and checks the locator or the error they give back. One
 * well-formed catalogue serves the dependency and lookup tests, while the malformed ones are kept
 * as small as the check they aim at allows. No content files are needed, since the readers work on
 * text alone.
 */
#include "platform/catalog/content_catalog.h"

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"

namespace catalog {
namespace {

// Only a prefix for the bundles' internal ids; the readers don't open it.
constexpr const char* kRuntime = "/app/aa";

// The bundles form a chain, ui to shared to base, and the last leaves out "dependencies" to cover
// the default. Both assets carry the label "login", but only the image has "ui".
constexpr const char* kCatalog = R"({
  "locatorId": "Main",
  "bundles": [
    {"id": "Android/ui_assets_ui.bundle", "dependencies": ["Android/shared_assets_shared.bundle"]},
    {"id": "Android/shared_assets_shared.bundle", "dependencies": ["Android/base_assets_base.bundle"]},
    {"id": "Android/base_assets_base.bundle"}
  ],
  "assets": [
    {"key": "ui/bg.png", "bundle": "Android/ui_assets_ui.bundle", "entry": "ui/bg.png",
     "labels": ["login", "ui"]},
    {"key": "ui/login.prefab", "bundle": "Android/ui_assets_ui.bundle",
     "entry": "ui/login.prefab", "labels": ["login"]}
  ]})";

TEST(ContentCatalogTest, AssetsDependOnTheirBundleThenWhatItNeeds) {
  ContentCatalogData data = ReadContentCatalog(kCatalog, kRuntime);
  ASSERT_TRUE(data.locator) << data.error;
  EXPECT_EQ(data.locator->LocatorId(), "Main");
  std::vector<LocationPtr> found;
  ASSERT_TRUE(data.locator->Locate("ui/bg.png", typeid(engine::Texture2D), found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Kind(), ResourceLocationKind::Asset);
  EXPECT_EQ(found[0]->InternalId(), "ui/bg.png");
  std::vector<std::string> ids;
  for (const LocationPtr& dependency : found[0]->Dependencies()) {
    EXPECT_EQ(dependency->Kind(), ResourceLocationKind::Bundle);
    ids.push_back(dependency->InternalId());
  }
  // Only the first bundle is named by the asset; the other two come from following the chain. The
  // order matters, as the holding bundle must be first.
  EXPECT_EQ(ids, (std::vector<std::string>{"/app/aa/Android/ui_assets_ui.bundle",
                                           "/app/aa/Android/shared_assets_shared.bundle",
                                           "/app/aa/Android/base_assets_base.bundle"}));
}

TEST(ContentCatalogTest, LocateFiltersByTheRequestedTypeAndKnowsLabels) {
  ContentCatalogData data = ReadContentCatalog(kCatalog, kRuntime);
  ASSERT_TRUE(data.locator) << data.error;
  std::vector<LocationPtr> found;
  EXPECT_TRUE(data.locator->Locate("ui/bg.png", typeid(engine::Sprite), found));
  // The vector still holds the sprite match here, which is harmless because only the return value
  // is checked. Locate appends, so it is cleared before the sizes are counted.
  EXPECT_FALSE(data.locator->Locate("ui/bg.png", typeid(engine::TextAsset), found));
  found.clear();
  // Asking for the base type lets both labelled assets through; asking for GameObject below leaves
  // just the prefab.
  EXPECT_TRUE(data.locator->Locate("login", typeid(engine::Object), found));
  EXPECT_EQ(found.size(), 2u);
  found.clear();
  EXPECT_TRUE(data.locator->Locate("login", typeid(engine::GameObject), found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->PrimaryKey(), "ui/login.prefab");
  // "login" appears once though two assets carry it, and "ui" sorts before the longer keys it
  // begins.
  EXPECT_EQ(data.locator->Keys(),
            (std::vector<std::string>{"login", "ui", "ui/bg.png", "ui/login.prefab"}));
}

TEST(ContentCatalogTest, AMalformedCatalogueIsRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Checks run in a fixed order, so each case is valid up to the member it breaks. The backslash
  // entry sits in a known bundle, and the numeric key needs no entry or bundle because the key is
  // read first.
  const Case cases[] = {
      {"[]", "not a JSON object"},
      {"{\"bundles\": [", "not a JSON object"},
      {R"({"bundles": []})", "\"assets\""},
      {R"({"bundles": [{"id": "../x.bundle"}], "assets": []})", "bundle id"},
      {R"({"bundles": [{"id": "/abs.bundle"}], "assets": []})", "bundle id"},
      {R"({"bundles": [{"id": "a.bundle", "dependencies": ["b.bundle"]}], "assets": []})",
       "unknown bundle b.bundle"},
      {R"({"bundles": [{"id": "a.bundle"}], "assets": [{"key": "k", "bundle": "a.bundle",
          "entry": "x\\y"}]})",
       "asset entry"},
      {R"({"bundles": [{"id": "a.bundle"}], "assets": [{"key": "k", "bundle": "c.bundle",
          "entry": "k"}]})",
       "unknown bundle c.bundle"},
      {R"({"bundles": [], "assets": [{"key": 5}]})", "\"key\""},
  };
  for (const Case& c : cases) {
    ContentCatalogData data = ReadContentCatalog(c.json, kRuntime);
    EXPECT_FALSE(data.locator) << c.json;
    // Matches a fragment, since the full message also has a prefix and often the offending value.
    EXPECT_NE(data.error.find(c.error), std::string::npos) << data.error;
  }
}

TEST(ContentCatalogTest, RuntimeSettingsNameSafeCatalogues) {
  EXPECT_EQ(ReadRuntimeSettings(R"({"catalogs": ["catalog.json"]})").catalogs,
            std::vector<std::string>{"catalog.json"});
  EXPECT_FALSE(ReadRuntimeSettings(R"({"catalogs": ["../catalog.json"]})").error.empty());
  // The member is misspelt here, so the required "catalogs" is missing.
  EXPECT_FALSE(ReadRuntimeSettings(R"({"catalog": []})").error.empty());
  EXPECT_FALSE(ReadRuntimeSettings("nonsense").error.empty());
}

}  // namespace
}  // namespace catalog

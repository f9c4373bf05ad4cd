/*
 * Checks a packed build from both ends: the files that packing leaves on disk, and what a started
 * catalogue then finds and loads from them. A test that alters the source folder or the options
 * does so before the PackOrFail that should see the change, and calls Start after packing, so that
 * the catalogue reads finished content. Bundle naming, argument parsing and the error for a
 * missing source folder are tested as plain calls, without the fixture.
 */
#include "tools/pack/packer.h"

#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "content_update/proto/md5.pb.h"
#include "platform/engine/audio_clip.h"
#include "platform/engine/material.h"
#include "platform/engine/sprite.h"
#include "platform/engine/text_asset.h"
#include "platform/sequencer/sequence_asset.h"
#include "tools/pack/bundle_plan.h"
#include "tools/pack/md5_manifest.h"
#include "tools/pack/packed_content_fixture.h"

namespace pack::testing {
namespace {

using PackerTest = PackedContentTest;

// A span has no operator==, so asset bytes are copied into a vector that can be compared with what
// ReadFile returns.
std::vector<std::uint8_t> AsVector(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// Loads one asset and pins down the timing as well: the handle must still be pending right after
// the call and must have succeeded after a single engine step. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value, so callers test the pointer for null
// themselves.
template <class T>
T* LoadNextFrame(catalog::Catalog& catalog, engine::Engine& engine, const std::string& key) {
  catalog::AsyncOperationHandle<T> handle = catalog.LoadAssetAsync<T>(key);
  EXPECT_FALSE(handle.IsDone()) << key;
  engine.Step(1.0 / 30);
  EXPECT_EQ(handle.Status(), catalog::AsyncOperationStatus::Succeeded)
      << key << ": " << handle.OperationException();
  return handle.Result();
}

// Goes through the asset types one by one. The type asked for matters as much as the key, because
// the template argument selects what is loaded.
TEST_F(PackerTest, EveryPackedFileLoadsByItsKeyAsItsTypeWithItsBytes) {
  PackOrFail();
  Start();

  auto* script = LoadNextFrame<engine::TextAsset>(catalog, engine, "main.lua");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->text(), "print('main')");
  EXPECT_EQ(script->name(), "main");
  auto* table = LoadNextFrame<engine::TextAsset>(catalog, engine, "bytes/cfg/item.bytes");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(AsVector(table->bytes()), ReadFile(source / "bytes/cfg/item.bytes"));

  // One PNG answers to two types under the same key: a Texture2D, and a Sprite whose rect covers
  // the whole 4 by 2 picture.
  auto* texture = LoadNextFrame<engine::Texture2D>(catalog, engine, "ui/login/bg.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 2);
  auto* sprite = LoadNextFrame<engine::Sprite>(catalog, engine, "ui/login/bg.png");
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->texture(), nullptr);
  EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 4, 2}));

  auto* panel = LoadNextFrame<engine::GameObject>(catalog, engine, "ui/login/panel.prefab");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isTemplate());
  EXPECT_NE(panel->transform()->Find("title"), nullptr);

  // The shader is loaded before the material so that its pointer is at hand: the material must
  // refer to this same object, not to a second copy, and so must the lookup by the shader's own
  // name.
  auto* shader = LoadNextFrame<engine::Shader>(catalog, engine, "shaders/ui.shader");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->name(), "Custom/UI");
  EXPECT_EQ(engine::Shader::Find("Custom/UI"), shader);
  auto* material = LoadNextFrame<engine::Material>(catalog, engine, "ui/login/panel.mat");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), shader);
  ASSERT_NE(material->mainTexture(), nullptr);
  EXPECT_EQ(material->mainTexture()->width(), 4);
  EXPECT_FLOAT_EQ(material->GetFloat("_Alpha"), 0.5f);
  EXPECT_TRUE(material->IsKeywordEnabled("_GRAY"));

  auto* sequence =
      LoadNextFrame<sequencer::SequenceAsset>(catalog, engine, "VX/seq/intro.playable");
  ASSERT_NE(sequence, nullptr);
  EXPECT_TRUE(sequence->tracks().empty());
  EXPECT_EQ(sequence->duration(), 0);
  auto* clip = LoadNextFrame<engine::AudioClip>(catalog, engine, "audio/hit.ogg");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(AsVector(clip->bytes()), ReadFile(source / "audio/hit.ogg"));
  // Unloading comes last because it empties the bytes that the line above compares.
  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_TRUE(clip->bytes().empty());
}

// Shows the default grouping on real output: a file at the top of the source goes to the "root"
// bundle, other files to a bundle named after their folder, in lower case, so VX becomes vx.
TEST_F(PackerTest, FilesGroupIntoBundlesByFolderWithIdsUnderThePlatform) {
  PackOrFail();
  for (const char* id :
       {"Android/default_assets_root.bundle", "Android/bytes_assets_bytes.bundle",
        "Android/ui_assets_ui/login.bundle", "Android/shaders_assets_shaders.bundle",
        "Android/vx_assets_vx.bundle", "Android/audio_assets_audio.bundle"}) {
    EXPECT_TRUE(fs::is_regular_file(Bundle(id))) << id;
  }
  Start();
  // The full list is compared, so the picture must depend on its own bundle and on no other. The
  // path is the catalogue's runtime path followed by the bundle id.
  EXPECT_EQ(catalog.getDependentABByKey("ui/login/bg.png"),
            std::vector<std::string>{catalog::Catalog::RuntimePath() +
                                     "/Android/ui_assets_ui/login.bundle"});
  std::vector<catalog::LocationPtr> login = catalog.Locate("login", typeid(engine::Object));
  EXPECT_EQ(login.size(), 3u);
}

// Calls BundleIdFor directly, so no files are needed. A split folder gets one bundle for each
// entry below it: with "loom" split, loom/Login/a.png goes to loom/login, while loom/common.png,
// which has no subfolder, uses its own name without the extension. Splitting art/character leaves
// art/scene in the plain art bundle.
TEST(BundlePlanTest, BundleIdsFollowTheGroupingOptions) {
  PackOptions split;
  split.splitFolders = {"loom", "art/character"};
  PackOptions single;
  single.singleBundle = true;
  PackOptions windows;
  windows.platform = "Windows";
  struct Case {
    std::string key;
    // A reference, so each option set must outlive the table; all four are declared before it in
    // this test.
    const PackOptions& options;
    std::string id;
  };
  const PackOptions defaults;
  const Case cases[] = {
      {"main.lua", defaults, "Android/default_assets_root.bundle"},
      {"bytes/cfg/item.bytes", defaults, "Android/bytes_assets_bytes.bundle"},
      {"VX/EffectJson/fx/fx_hit.json", defaults, "Android/vx_assets_vx.bundle"},
      {"loom/Login/a.png", split, "Android/loom_assets_loom/login.bundle"},
      {"loom/common.png", split, "Android/loom_assets_loom/common.bundle"},
      {"art/character/hero/a.png", split, "Android/art_assets_art/character/hero.bundle"},
      {"art/scene/a.png", split, "Android/art_assets_art.bundle"},
      {"ui/a.png", single, "Android/content_assets_all.bundle"},
      {"ui/a.png", windows, "Windows/ui_assets_ui.bundle"},
  };
  for (const Case& c : cases) EXPECT_EQ(BundleIdFor(c.key, c.options), c.id) << c.key;
}

TEST_F(PackerTest, TheManifestListsEveryFileUnderAaWithItsDigestAndSize) {
  PackOrFail();
  cproto::MD5Message manifest;
  const std::vector<std::uint8_t> bytes = ReadFile(shipped / "aa" / kManifestFile);
  ASSERT_TRUE(manifest.ParseFromArray(bytes.data(), int(bytes.size())));

  // Collects what is really on disk. The manifest itself is skipped, since it cannot hold its own
  // digest. Paths are taken relative to the shipped folder, so they start with "aa/" as the
  // manifest's keys do.
  std::set<std::string> expected;
  for (const auto& item : fs::recursive_directory_iterator(shipped / "aa")) {
    if (item.is_regular_file() && item.path().filename() != kManifestFile) {
      expected.insert(item.path().lexically_relative(shipped).generic_string());
    }
  }
  // Comparing two sets catches both a file that the manifest forgets and an entry that has no
  // file.
  std::set<std::string> listed;
  for (const auto& [path, entry] : manifest.md5()) {
    listed.insert(path);
    EXPECT_EQ(entry.md5(), FileMd5(shipped / path)) << path;
    // An MD5 digest has 16 bytes, which makes 32 hex digits.
    EXPECT_EQ(entry.md5().size(), 32u);
    EXPECT_EQ(entry.sizeb(), fs::file_size(shipped / path)) << path;
  }
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(listed.contains("aa/catalog.json"));
  EXPECT_TRUE(listed.contains("aa/Android/ui_assets_ui/login.bundle"));
}

TEST_F(PackerTest, FileDigestsAreLowerCaseHex) {
  WriteFile(root / "abc.txt", Bytes("abc"));
  // The well-known MD5 of "abc", whose letters also settle the case of the digits. A file that
  // does not exist gives an empty string instead of an error.
  EXPECT_EQ(FileMd5(root / "abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(FileMd5(root / "missing.txt"), "");
}

// Packs the same source into a second folder and compares file by file, so anything that varies
// between runs, such as a time stamp or an unordered walk, would show up here.
TEST_F(PackerTest, TheSameSourceGivesTheSameBytes) {
  PackOrFail();
  const fs::path again = root / "again";
  ASSERT_TRUE(Packer::Pack(source, again, options).ok());
  int compared = 0;
  for (const auto& item : fs::recursive_directory_iterator(shipped)) {
    if (!item.is_regular_file()) continue;
    const fs::path relative = item.path().lexically_relative(shipped);
    EXPECT_EQ(ReadFile(item.path()), ReadFile(again / relative)) << relative;
    ++compared;
  }
  // Keeps the test from passing on an empty or nearly empty folder, where the loop would have
  // little to compare.
  EXPECT_GT(compared, 8);
}

// Files under package/ lose that prefix and land directly in the shipped folder:
// package/resources/x becomes resources/x, beside aa. Neither the old path nor the new one may
// become a catalogue key.
TEST_F(PackerTest, ThePackageFolderIsCopiedAsPlainFilesAndNotCatalogued) {
  WriteSource("package/resources/prefabs/launcher-layer.prefab", Bytes("{}"));
  PackOrFail();
  EXPECT_EQ(ReadFile(shipped / "cvdk_config.json"), ReadFile(source / "package/cvdk_config.json"));
  EXPECT_TRUE(fs::is_regular_file(shipped / "resources/prefabs/launcher-layer.prefab"));
  Start();
  EXPECT_FALSE(catalog.hasKey("package/cvdk_config.json"));
  EXPECT_FALSE(catalog.hasKey("cvdk_config.json"));
  // Shows that the catalogue did load, without which the two negative checks above would prove
  // nothing.
  EXPECT_TRUE(catalog.hasKey("main.lua"));
}

// The second pack runs over the output of the first, so a bundle whose source folder has gone must
// be removed and not just left out of the new catalogue.
TEST_F(PackerTest, RepackingReplacesTheWholeContentFolder) {
  PackOrFail();
  fs::remove_all(source / "audio");
  PackOrFail();
  EXPECT_FALSE(fs::exists(Bundle("Android/audio_assets_audio.bundle")));
  Start();
  EXPECT_FALSE(catalog.hasKey("audio/hit.ogg"));
}

TEST_F(PackerTest, LeftOutBundlesGoToThePacketFolderAndAreListedAsMissing) {
  // Each pair is a path prefix and a download level. The first prefix takes in a whole folder, the
  // second stops short of ".bundle", and both must match.
  options.leaveOut = {{"aa/Android/ui_assets_ui/", 2}, {"aa/Android/audio_assets_audio", 0}};
  options.packetOut = (root / "server").string();
  PackOrFail();

  const std::string login = "Android/ui_assets_ui/login.bundle";
  const std::string audio = "Android/audio_assets_audio.bundle";
  EXPECT_FALSE(fs::exists(Bundle(login)));
  EXPECT_FALSE(fs::exists(Bundle(audio)));
  EXPECT_TRUE(fs::exists(Bundle("Android/shaders_assets_shaders.bundle")));
  // The packet folder repeats the shipped layout, so a left-out bundle keeps the same path below
  // "aa".
  const fs::path served = root / "server" / "aa";
  ASSERT_TRUE(fs::is_regular_file(served / login));

  // The missing list holds just the two left-out bundles, with digest, size and level taken from
  // the copies in the packet folder.
  const auto list = nlohmann::json::parse(ReadFile(shipped / "aa" / Packer::kMissingListFile));
  const auto& bundles = list.at("md5");
  ASSERT_EQ(bundles.size(), 2u);
  const auto& entry = bundles.at("aa/" + login);
  EXPECT_EQ(entry.at("md5"), FileMd5(served / login));
  EXPECT_EQ(entry.at("sizeB"), fs::file_size(served / login));
  EXPECT_EQ(entry.at("downloadLevel"), 2);
  EXPECT_EQ(bundles.at("aa/" + audio).at("downloadLevel"), 0);

  cproto::MD5Message manifest;
  const std::vector<std::uint8_t> bytes = ReadFile(shipped / "aa" / kManifestFile);
  ASSERT_TRUE(manifest.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  ASSERT_TRUE(manifest.md5().contains("aa/" + login)) << "the build's manifest still lists it";
  EXPECT_EQ(manifest.md5().at("aa/" + login).md5(), FileMd5(served / login));

  Start();
  EXPECT_TRUE(catalog.hasKey("ui/login/bg.png")) << "the catalogue still knows its assets";
  // Knowing a key does not mean its bundle is present: this load has to end as Failed.
  // LoadNextFrame is no use here because it expects success.
  auto missing = catalog.LoadAssetAsync<engine::AudioClip>("audio/hit.ogg");
  StepUntilDone(missing);
  EXPECT_EQ(missing.Status(), catalog::AsyncOperationStatus::Failed);
  missing.Release();
}

// The failure comes back in the result's error text, so callers need no exception handling for it.
TEST(PackerInputTest, AMissingSourceFolderIsAnError) {
  Packer::Result result = Packer::Pack("/nonexistent/source", "/nonexistent/shipped");
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("no source folder"), std::string::npos);
}

TEST(PackArgumentsTest, OptionsAndFoldersAreParsedOrRefused) {
  // A repeated --split adds to the list in the order given, and a label is cut at "=" into its
  // name and its key prefix. The two bare words are the source and the output, in that order.
  PackCommand full = ParsePackArguments({"--platform", "iOS", "--split", "loom", "--split", "art",
                                         "--label", "login=ui/login/", "src", "out"});
  EXPECT_EQ(full.error, "");
  EXPECT_EQ(full.source, "src");
  EXPECT_EQ(full.shipped, "out");
  EXPECT_EQ(full.options.platform, "iOS");
  EXPECT_EQ(full.options.splitFolders, (std::vector<std::string>{"loom", "art"}));
  ASSERT_EQ(full.options.labels.size(), 1u);
  EXPECT_EQ(full.options.labels[0].first, "login");
  EXPECT_EQ(full.options.labels[0].second, "ui/login/");
  EXPECT_TRUE(ParsePackArguments({"--single", "a", "b"}).options.singleBundle);
  // The level after "=" is optional: "aa/Android/ui_" gets 0 and "aa/Android/x=3" gets 3.
  PackCommand packet = ParsePackArguments({"--leave-out", "aa/Android/ui_", "--leave-out",
                                           "aa/Android/x=3", "--packet-out", "srv", "a", "b"});
  EXPECT_EQ(packet.error, "");
  EXPECT_EQ(packet.options.leaveOut,
            (std::vector<std::pair<std::string, int>>{{"aa/Android/ui_", 0}, {"aa/Android/x", 3}}));
  EXPECT_EQ(packet.options.packetOut, "srv");

  // Refused in turn: too few folders, too many, an option without its value, a label without "=",
  // an unknown option, --leave-out without --packet-out, a negative level, and a level that is not
  // a number.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"only-one"},
           {"a", "b", "c"},
           {"--split"},
           {"--label", "nolabel", "a", "b"},
           {"--frobnicate", "a", "b"},
           {"--leave-out", "aa/x", "a", "b"},
           {"--leave-out", "aa/x=-1", "--packet-out", "s", "a", "b"},
           {"--leave-out", "aa/x=two", "--packet-out", "s", "a", "b"}}) {
    EXPECT_NE(ParsePackArguments(bad).error, "") << bad.front();
  }
}

}  // namespace
}  // namespace pack::testing

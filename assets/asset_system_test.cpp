/*
 * Tests the asset system on real files in a temporary folder. Some tests call the id transform
 * directly with handmade locations, others start the catalogue through the system. The fixture
 * points the shipped and persistent paths into its folder and resets the process-wide services
 * around each test. Because the completion runs after success and failure alike, the tests read
 * the captured log to tell the two apart.
 */
#include "assets/asset_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content_update/asset_packet_manager.h"
#include "core/local_storage.h"
#include "core/platform_interface.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "tools/pack/packer.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;
using catalog::ResourceLocation;
using catalog::ResourceLocationKind;

class AssetSystemTest : public ::testing::Test {
 protected:
  AssetSystemTest() {
    // The process id keeps parallel test processes apart. Tests within one process use the same
    // name in turn, so the destructor has to remove the folder.
    root = fs::temp_directory_path() / ("asset_system_" + std::to_string(::getpid()));
    shipped = root / "shipped";
    persistent = root / "persistent";
    // Only the persistent folder is made here. The shipped one appears when a test packs into it,
    // and the failed start relies on its absence.
    fs::create_directories(persistent);
    engine::Application::SetStreamingAssetsPath(shipped.string());
    engine::Application::SetPersistentDataPath(persistent.string());
    catalog::Catalog::ResetInstance();
    PlatformInterface::ResetForTests();
    LocalStorage::ResetForTests();
  }
  ~AssetSystemTest() override {
    catalog::Catalog::ResetInstance();
    LocalStorage::ResetForTests();
    PlatformInterface::ResetForTests();
    fs::remove_all(root);
  }

  static void Write(const fs::path& file, const std::string& text) {
    // An output stream creates no folders, so the parents must exist before the file is opened.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // Packs one "main.lua" of the given text into `to`.
  void PackMain(const fs::path& to, const std::string& text) {
    // The source file is overwritten on each call, so two packages made one after the other differ
    // in the text of the same key.
    Write(root / "source" / "main.lua", text);
    pack::Packer::Result packed = pack::Packer::Pack(root / "source", to);
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  // Steps until the routine's completion ran.
  void StartAndWait(bool& completed) {
    // The flag is captured by reference and must outlive the frames in which the routine can
    // finish.
    AssetSystem::Instance()->Initialize([&completed] { completed = true; });
    for (int frame = 0; frame < 10 && !completed; ++frame) engine.Step(1.0 / 30);
  }

  std::string Shipped(const std::string& rest) const { return (shipped / "aa" / rest).string(); }
  std::string Persistent(const std::string& rest) const { return (persistent / rest).string(); }

  // Declared before the engine, so it is destroyed after it and captures for the engine's whole
  // life.
  engine::LogCapture log;
  engine::Engine engine;
  fs::path root, shipped, persistent;
};

TEST_F(AssetSystemTest, DownloadedCopiesOverrideShippedOnesInTheirOrder) {
  const std::string bundle = "Android/ui_assets_ui/login.bundle";
  ResourceLocation location(bundle, Shipped(bundle), ResourceLocationKind::Bundle);
  // Evaluated anew at each check: the same location gets different answers as files appear and
  // vanish.
  auto redirect = [&] { return AssetSystem::InternalIdTransformFuncNative(location); };

  EXPECT_EQ(redirect(), Shipped(bundle)) << "nothing downloaded";
  Write(Persistent("packet/aa/" + bundle), "packet copy");
  EXPECT_EQ(redirect(), Persistent("packet/aa/" + bundle));
  Write(Persistent("upgrade/aa/" + bundle), "upgrade copy");
  EXPECT_EQ(redirect(), Persistent("upgrade/aa/" + bundle)) << "the hot update comes first";

  // This empties the packet folder too, which is why the packet copy is written again before the
  // next check.
  AssetSystem::Instance()->clearUpgradeFolder();
  Write(Persistent("packet/aa/" + bundle), "packet copy");
  EXPECT_EQ(redirect(), Persistent("packet/aa/" + bundle));
  AssetSystem::Instance()->clearPacketFolder();
  EXPECT_EQ(redirect(), Shipped(bundle));

  for (auto kind : {ResourceLocationKind::RuntimeSettings, ResourceLocationKind::ContentCatalog}) {
    // The transform only asks whether the file exists, so its content does not matter.
    Write(Persistent("upgrade/aa/catalog.json"), "{}");
    ResourceLocation data("catalog.json", Shipped("catalog.json"), kind);
    EXPECT_EQ(AssetSystem::InternalIdTransformFuncNative(data),
              Persistent("upgrade/aa/catalog.json"));
  }
  // A file now lies exactly where a redirect would look, so the unchanged answer shows that the
  // kind of location decided it.
  Write(Persistent("upgrade/aa/main.lua"), "an asset's own path");
  ResourceLocation asset("main.lua", Shipped("main.lua"), ResourceLocationKind::Asset);
  EXPECT_EQ(AssetSystem::InternalIdTransformFuncNative(asset), Shipped("main.lua"))
      << "only bundles and the catalogue's files are redirected";
}

TEST_F(AssetSystemTest, StartsTheCatalogueThroughTheRedirect) {
  PackMain(shipped, "return 'shipped'");
  // Packed into a folder of its own; only its "aa" part is then copied, since the redirect swaps
  // the shipped "aa" path for upgrade/aa.
  PackMain(root / "update", "return 'hot update'");
  fs::create_directories(persistent / "upgrade");
  fs::copy(root / "update" / "aa", persistent / "upgrade" / "aa", fs::copy_options::recursive);

  bool completed = false;
  StartAndWait(completed);
  ASSERT_TRUE(completed);
  EXPECT_TRUE(log.Contains("AssetManager:InitializeAsync finish"));
  EXPECT_TRUE(log.Contains("AssetManager: Initialize Done."));
  auto loaded = catalog::Catalog::Instance().LoadAssetSync<engine::TextAsset>("main.lua");
  ASSERT_NE(loaded.Result(), nullptr) << loaded.OperationException();
  // Both packages contain main.lua, so its text tells which one the catalogue really read.
  EXPECT_EQ(loaded.Result()->text(), "return 'hot update'");
  loaded.Release();
}

TEST_F(AssetSystemTest, AFailedStartIsLoggedAndStillCompletes) {
  bool completed = false;
  StartAndWait(completed);
  EXPECT_TRUE(completed) << "start-up goes on without a catalogue";
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "AssetManager: Initialize Failed."));
}

TEST_F(AssetSystemTest, ClearingTheFoldersOfAFreshInstallRecordsThePacketUnfinished) {
  // Both records start as "true", so the "false" read below must come from the clearing.
  LocalStorage::SetValue(AssetPacketManager::downloadFinishStroageKey, "true");
  LocalStorage::SetValue(AssetPacketManager::integrityStroageKey, "true");
  // None of the content folders has been created at this point, so emptying them must cope with
  // missing folders.
  AssetSystem::Instance()->clearUpgradeFolder();
  EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::downloadFinishStroageKey), "false");
  EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::integrityStroageKey), "false");
  EXPECT_TRUE(fs::exists(persistent / "data" / "storage.json")) << "saved";
}

TEST_F(AssetSystemTest, TheAlternativeTransformRenamesTheCatalogueOnce) {
  // Installed in the catalogue rather than called directly, because the clearing of the hook shows
  // only in a second TransformInternalId call.
  catalog::Catalog::Instance().SetInternalIdTransformFunc(&AssetSystem::InternalIdTransformFuncWx);
  ResourceLocation data("catalog.json", Shipped("catalog.json"),
                        ResourceLocationKind::ContentCatalog);
  // The client version is 1000 here, so catalog.json becomes catalog_1000.json in the same folder.
  EXPECT_EQ(catalog::Catalog::Instance().TransformInternalId(data), Shipped("catalog_1000.json"));
  EXPECT_TRUE(log.Contains("[catalog] id = " + Shipped("catalog_1000.json")));
  EXPECT_EQ(catalog::Catalog::Instance().TransformInternalId(data), Shipped("catalog.json"))
      << "the hook clears itself";
}

}  // namespace
}  // namespace Mox::Dravel

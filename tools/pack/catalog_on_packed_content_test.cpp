// The catalogue against content the packer built: start-up, redirection, bad input, failure
// injection, completion modes and the system's additions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "tools/pack/packed_content_fixture.h"

namespace pack::testing {
namespace {

using catalog::AsyncOperationHandle;
using catalog::AsyncOperationStatus;
using catalog::Catalog;
using catalog::ResourceLocation;
using catalog::ResourceLocationKind;

// These are the ids that BundleIdFor gives main.lua, which lies in no folder, and the files of
// ui/login when "ui" is a split folder.
constexpr const char* kMainBundle = "Android/default_assets_root.bundle";
constexpr const char* kLoginBundle = "Android/ui_assets_ui/login.bundle";

// Each test begins with freshly packed content and a catalogue that has not been started, so it
// can install a transform or damage files before calling Start.
class CatalogOnPackedContentTest : public PackedContentTest {
 protected:
  CatalogOnPackedContentTest() { PackOrFail(); }

  // Steps the engine until the load ends and folds a failure into the returned text, so one
  // comparison covers both outcomes and a failed expectation shows the reason.
  std::string LoadText(const std::string& key) {
    AsyncOperationHandle<engine::TextAsset> handle = catalog.LoadAssetAsync<engine::TextAsset>(key);
    StepUntilDone(handle);
    return handle.Result() ? handle.Result()->text()
                           : "<failed: " + handle.OperationException() + ">";
  }

  // Counts the text assets the engine holds, for comparing before and after a load.
  int TextAssets() const { return int(engine.FindObjectsOfType<engine::TextAsset>(true).size()); }
};

TEST_F(CatalogOnPackedContentTest, StartUpCompletesOnALaterFrameWithTheCatalogueLocator) {
  // Passing false keeps the handle valid after completion, so its status and result can still be
  // read below.
  AsyncOperationHandle<catalog::ResourceLocator> started = catalog.InitializeAsync(false);
  EXPECT_TRUE(catalog.hasStartedInitialization());
  EXPECT_FALSE(started.IsDone());
  EXPECT_FALSE(catalog.hasKey("main.lua"));
  int completions = 0;
  started.AddCompleted([&](const auto& done) {
    ++completions;
    EXPECT_EQ(done.Status(), AsyncOperationStatus::Succeeded);
  });

  // A single frame is enough to finish the start-up, and the callback must have run exactly once
  // by then.
  engine.Step(1.0 / 30);

  EXPECT_EQ(completions, 1);
  ASSERT_NE(started.Result(), nullptr);
  EXPECT_EQ(started.Result()->LocatorId(), Packer::kLocatorId);
  EXPECT_TRUE(started.Result()->isLocationMap());
  EXPECT_EQ(catalog.ResourceLocators().size(), 1u);
  EXPECT_TRUE(catalog.hasKey("main.lua"));
}

TEST_F(CatalogOnPackedContentTest, AStartedCatalogueAnswersSucceededUntilToldToStartAgain) {
  Start();
  AsyncOperationHandle<catalog::ResourceLocator> again = catalog.InitializeAsync(false);
  // Done without any engine step, and the locator count below shows that no second locator was
  // added.
  EXPECT_TRUE(again.IsDone());
  EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(catalog.ResourceLocators().size(), 1u);

  catalog.ClearResourceLocators();
  // Clearing the locators drops the keys, while resetting this flag is what lets the next Start
  // read the catalogue again. Without it the call would answer as already started.
  catalog.updateStartedInitialization(false);
  EXPECT_FALSE(catalog.hasKey("main.lua"));
  Start();
  EXPECT_EQ(catalog.ResourceLocators().size(), 1u);
  EXPECT_TRUE(catalog.hasKey("main.lua"));
}

TEST_F(CatalogOnPackedContentTest, AnAutoReleasedStartUpHandleIsInvalidOnceDone) {
  // The default argument releases the handle on completion. The callback still runs once before
  // the handle turns invalid.
  AsyncOperationHandle<catalog::ResourceLocator> started = catalog.InitializeAsync();
  int completions = 0;
  started.AddCompleted([&](const auto&) { ++completions; });
  engine.Step(1.0 / 30);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(started.IsValid());
  EXPECT_TRUE(catalog.hasKey("main.lua"));
}

TEST_F(CatalogOnPackedContentTest, BrokenDataFilesFailTheStartUpWithAClearLogLine) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& aa)> damage;
    std::string log;
  };
  const Case cases[] = {
      {"catalog missing", [](const fs::path& aa) { fs::remove(aa / "catalog.json"); },
       "catalog: content catalogue " + (shipped / "aa/catalog.json").string() +
           ": cannot open the file"},
      {"catalog malformed", [](const fs::path& aa) { WriteFile(aa / "catalog.json", Bytes("{")); },
       "content catalogue is not a JSON object"},
      {"catalog without assets",
       [](const fs::path& aa) { WriteFile(aa / "catalog.json", Bytes(R"({"bundles": []})")); },
       "member \"assets\" missing"},
      {"settings missing", [](const fs::path& aa) { fs::remove(aa / "settings.json"); },
       "catalog: runtime settings " + (shipped / "aa/settings.json").string()},
  };
  for (const Case& c : cases) {
    // Every case packs again, because the previous one left the shipped files damaged. The cleared
    // log and the new catalogue keep one case's messages and start-up state out of the next.
    PackOrFail();
    c.damage(shipped / "aa");
    log.Clear();
    Catalog fresh;
    AsyncOperationHandle<catalog::ResourceLocator> started = fresh.InitializeAsync(false);
    StepUntilDone(started);
    EXPECT_EQ(started.Status(), AsyncOperationStatus::Failed) << c.name;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.log)) << c.name;
    // A failed start-up must leave nothing half registered: no locator and no known key.
    EXPECT_TRUE(fresh.ResourceLocators().empty()) << c.name;
    EXPECT_FALSE(fresh.hasKey("main.lua")) << c.name;
  }
}

TEST_F(CatalogOnPackedContentTest, ABundleThatIsNoZipFailsItsLoadsAndLogsItsPath) {
  Start();
  // Overwritten after Start, so the catalogue still knows the key and the failure arises only when
  // the load opens the bundle.
  WriteFile(Bundle(kMainBundle), Bytes("this is not a zip file"));
  // Comparing rfind from position 0 with 0 tests for a prefix; the rest of the message is left
  // open.
  EXPECT_EQ(LoadText("main.lua").rfind("<failed: the bundle failed ", 0), 0u);
  const std::string expected = Catalog::kBundleFailedLog + Bundle(kMainBundle).string();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, expected));

  log.Clear();
  AsyncOperationHandle<engine::TextAsset> sync =
      catalog.LoadAssetSync<engine::TextAsset>("main.lua");
  EXPECT_TRUE(sync.IsDone());
  EXPECT_EQ(sync.Status(), AsyncOperationStatus::Failed);
  EXPECT_EQ(sync.Result(), nullptr);
  ASSERT_FALSE(log.entries().empty());
  // The synchronous path must log the same line as the asynchronous one, and log it first.
  EXPECT_EQ(log.entries().front().text, expected);
}

TEST_F(CatalogOnPackedContentTest, AnEntryMissingFromItsBundleFailsClearly) {
  nlohmann::json document = nlohmann::json::parse(ReadFile(shipped / "aa/catalog.json"));
  // Adds a key whose bundle exists but has no such entry. The edit precedes Start because the
  // catalogue is read during start-up.
  document["assets"].push_back(
      {{"key", "ghost.lua"}, {"bundle", kMainBundle}, {"entry", "ghost.lua"}});
  WriteFile(shipped / "aa/catalog.json", Bytes(document.dump()));
  Start();
  EXPECT_NE(LoadText("ghost.lua").find("is missing from bundle"), std::string::npos);
  EXPECT_TRUE(log.Contains(
      engine::LogType::Error,
      "catalog: entry \"ghost.lua\" is missing from bundle " + Bundle(kMainBundle).string()));
  // The same bundle still serves its real entry, so one bad entry does not spoil the others.
  EXPECT_EQ(LoadText("main.lua"), "print('main')");
}

TEST_F(CatalogOnPackedContentTest, AKeyAskedAsTheWrongTypeOrUnknownFailsClearly) {
  Start();
  // Both loads are requested before either is stepped, so two different failures are pending
  // together and each must keep its own message.
  auto wrong = catalog.LoadAssetAsync<engine::Texture2D>("main.lua");
  auto unknown = catalog.LoadAssetAsync<engine::TextAsset>("nowhere.lua");
  StepUntilDone(wrong);
  StepUntilDone(unknown);
  EXPECT_EQ(wrong.Status(), AsyncOperationStatus::Failed);
  EXPECT_EQ(wrong.OperationException(), "catalog: \"main.lua\" is a text asset, not a Texture2D");
  EXPECT_EQ(unknown.OperationException(), "catalog: no location for key \"nowhere.lua\"");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no location for key \"nowhere.lua\""));
}

TEST_F(CatalogOnPackedContentTest, TheTransformResolvesEveryLocationKindOnEveryResolution) {
  std::vector<std::pair<ResourceLocationKind, std::string>> resolved;
  // Installed before Start, since the settings and catalogue locations are resolved during
  // start-up. It returns each id unchanged and only records it.
  catalog.SetInternalIdTransformFunc([&](const ResourceLocation& location) {
    resolved.emplace_back(location.Kind(), location.InternalId());
    return location.InternalId();
  });
  Start();
  LoadText("main.lua");
  LoadText("main.lua");

  const std::string runtime = Catalog::RuntimePath();
  using Resolution = std::pair<ResourceLocationKind, std::string>;
  // Start-up gives two entries, and each load gives its bundle and then its asset, so two loads
  // make 2 + 2 * 2 = 6. The repeated pair shows that an earlier answer is not reused. Bundle ids
  // carry the runtime path, while an asset's id is its entry name.
  EXPECT_EQ(resolved, (std::vector<Resolution>{
                          {ResourceLocationKind::RuntimeSettings, runtime + "/settings.json"},
                          {ResourceLocationKind::ContentCatalog, runtime + "/catalog.json"},
                          {ResourceLocationKind::Bundle, runtime + "/" + kMainBundle},
                          {ResourceLocationKind::Asset, "main.lua"},
                          {ResourceLocationKind::Bundle, runtime + "/" + kMainBundle},
                          {ResourceLocationKind::Asset, "main.lua"},
                      }));
}

TEST_F(CatalogOnPackedContentTest, ADownloadedBundleTakesEffectForTheNextResolution) {
  // A second build of the same content with a changed script, its bundle placed as a download.
  WriteSource("main.lua", Bytes("print('updated')"));
  const fs::path update = root / "update";
  // Packed into its own folder, so the shipped build keeps the old script. The bundle id is
  // unchanged, which lets the shipped catalogue find the new bundle.
  ASSERT_TRUE(Packer::Pack(source, update, options).ok());
  const fs::path downloaded = persistent / "upgrade/aa" / kMainBundle;
  catalog.SetInternalIdTransformFunc([&](const ResourceLocation& location) {
    if (location.Kind() != ResourceLocationKind::Bundle) return location.InternalId();
    std::string candidate = location.InternalId();
    // Swaps the runtime path at the front for the download folder and keeps the rest,
    // "/Android/default_assets_root.bundle". The shipped file is used whenever no download exists.
    candidate.replace(0, Catalog::RuntimePath().size(), (persistent / "upgrade/aa").string());
    return fs::exists(candidate) ? candidate : location.InternalId();
  });
  Start();
  EXPECT_EQ(LoadText("main.lua"), "print('main')");
  fs::create_directories(downloaded.parent_path());
  fs::copy_file(update / "aa" / kMainBundle, downloaded);
  // The same key now gives the new text without a restart, and removing the file brings the old
  // text back, because each load asks the transform again.
  EXPECT_EQ(LoadText("main.lua"), "print('updated')");
  fs::remove(downloaded);
  EXPECT_EQ(LoadText("main.lua"), "print('main')");
}

TEST_F(CatalogOnPackedContentTest, TheCatalogueItselfIsReadThroughTheTransform) {
  WriteSource("extra/new.lua", Bytes("print('new')"));
  const fs::path update = root / "update";
  ASSERT_TRUE(Packer::Pack(source, update, options).ok());
  fs::create_directories(persistent / "upgrade/aa");
  // Only the catalogue is copied, not the bundles, so the test asks for the key and loads nothing.
  fs::copy_file(update / "aa/catalog.json", persistent / "upgrade/aa/catalog.json");
  catalog.SetInternalIdTransformFunc([&](const ResourceLocation& location) {
    if (location.Kind() != ResourceLocationKind::ContentCatalog) return location.InternalId();
    return (persistent / "upgrade/aa/catalog.json").string();
  });
  Start();
  // The shipped catalogue lacks this key, so finding it proves that the redirected file was read.
  EXPECT_TRUE(catalog.hasKey("extra/new.lua"));
}

TEST_F(CatalogOnPackedContentTest, IdsResolvingOutsideTheAppFoldersNeverLoad) {
  const fs::path outside = root / "elsewhere";
  fs::create_directories(outside);
  // Both copies are intact files, so a refusal can come only from where they lie and not from
  // their content.
  fs::copy_file(Bundle(kMainBundle), outside / "stolen.bundle");
  fs::copy_file(shipped / "aa/settings.json", outside / "settings.json");
  Start();
  catalog.SetInternalIdTransformFunc([&](const ResourceLocation& location) {
    if (location.Kind() != ResourceLocationKind::Bundle) return location.InternalId();
    // The path begins with the persistent folder but leaves it through "..", so comparing the raw
    // prefix would not be enough to reject it.
    return (persistent / ".." / "elsewhere/stolen.bundle").string();
  });
  EXPECT_NE(LoadText("main.lua").find("outside the app's folders"), std::string::npos);

  // Settings are read during start-up, which the fixture's catalogue has already finished, so a
  // second one is needed to check them.
  Catalog fresh;
  fresh.SetInternalIdTransformFunc([&](const ResourceLocation& location) {
    return location.Kind() == ResourceLocationKind::RuntimeSettings
               ? (outside / "settings.json").string()
               : location.InternalId();
  });
  auto started = fresh.InitializeAsync(false);
  StepUntilDone(started);
  EXPECT_EQ(started.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(started.OperationException().find("outside the app's folders"), std::string::npos);
}

TEST_F(CatalogOnPackedContentTest, InjectedFailuresFailTheNextLoadsOrEveryLoad) {
  Start();
  // The count of 2 is used up by one asynchronous and one synchronous load, so the third load
  // succeeds.
  catalog.FailNextLoads("main.lua", 2);
  EXPECT_EQ(LoadText("main.lua").rfind("<failed: catalog: injected failure", 0), 0u);
  EXPECT_EQ(catalog.LoadAssetSync<engine::TextAsset>("main.lua").Status(),
            AsyncOperationStatus::Failed);
  EXPECT_EQ(LoadText("main.lua"), "print('main')");

  catalog.FailAlways("main.lua");
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(catalog.LoadAssetSync<engine::TextAsset>("main.lua").Status(),
              AsyncOperationStatus::Failed);
  }
  // Injection applies per key: this other asset still loads its 6 bytes, a length that no failure
  // text from LoadText could have.
  EXPECT_EQ(LoadText("bytes/cfg/item.bytes").size(), 6u);
  catalog.ClearInjectedFailures();
  EXPECT_EQ(LoadText("main.lua"), "print('main')");
}

TEST_F(CatalogOnPackedContentTest, CompletionModesChooseWhenLoadsFinish) {
  Start();
  catalog.SetCompletionMode(Catalog::CompletionMode::Immediate);
  auto immediate = catalog.LoadAssetAsync<engine::TextAsset>("main.lua");
  // In Immediate mode the load has finished when the call returns, with no engine step between.
  EXPECT_TRUE(immediate.IsDone());
  EXPECT_NE(immediate.Result(), nullptr);

  catalog.SetCompletionMode(Catalog::CompletionMode::Held);
  auto held = catalog.LoadAssetAsync<engine::TextAsset>("main.lua");
  auto waited = catalog.LoadAssetAsync<engine::TextAsset>("bytes/cfg/item.bytes");
  // Frames alone do not finish held loads; it takes CompleteHeld or a wait on the handle.
  for (int frame = 0; frame < 3; ++frame) engine.Step(1.0 / 30);
  EXPECT_FALSE(held.IsDone());
  EXPECT_EQ(catalog.heldCount(), 2);
  EXPECT_NE(waited.WaitForCompletion(), nullptr);
  // The load that was waited for still counts here, so the result is 2 and not 1.
  EXPECT_EQ(catalog.CompleteHeld(), 2);
  EXPECT_EQ(held.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(CatalogOnPackedContentTest, AReleasedRunningLoadCallsNothingBack) {
  Start();
  const int before = TextAssets();
  auto handle = catalog.LoadAssetAsync<engine::TextAsset>("main.lua");
  int completions = 0;
  handle.AddCompleted([&](const auto&) { ++completions; });
  // Released before the first step, while the load is still running. The three frames give it time
  // to finish, so a late callback or a leftover asset would show.
  handle.Release();
  for (int frame = 0; frame < 3; ++frame) engine.Step(1.0 / 30);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(handle.IsValid());
  EXPECT_EQ(TextAssets(), before);
}

TEST_F(CatalogOnPackedContentTest, LoadsAskedDuringStartUpWaitForIt) {
  auto started = catalog.InitializeAsync(false);
  // Requested before the catalogue knows any key. The load must wait instead of failing, and the
  // one step below completes both the start-up and the load.
  auto early = catalog.LoadAssetAsync<engine::TextAsset>("main.lua");
  engine.Step(1.0 / 30);
  EXPECT_EQ(started.Status(), AsyncOperationStatus::Succeeded);
  ASSERT_NE(early.Result(), nullptr);
  EXPECT_EQ(early.Result()->text(), "print('main')");
}

TEST_F(CatalogOnPackedContentTest, HasKeyAndDependentBundlesUseTheStoredIds) {
  EXPECT_FALSE(catalog.hasKey("ui/login/bg.png"));
  EXPECT_TRUE(catalog.getDependentABByKey("ui/login/bg.png").empty());
  // Start-up needs ids that lead to the real files, so the transform leaves them unchanged until
  // Start is done.
  catalog.SetInternalIdTransformFunc(
      [](const ResourceLocation& location) { return location.InternalId(); });
  Start();
  // From here each resolution would give "/moved". The expected dependency still has the runtime
  // path, so these queries use the stored ids and skip the transform.
  catalog.SetInternalIdTransformFunc([](const ResourceLocation&) { return std::string("/moved"); });
  EXPECT_TRUE(catalog.hasKey("ui/login/bg.png"));
  // A label answers as a key too, though no asset has this name.
  EXPECT_TRUE(catalog.hasKey("login"));
  EXPECT_FALSE(catalog.hasKey("ui/login/none.png"));
  EXPECT_EQ(catalog.getDependentABByKey("ui/login/bg.png"),
            std::vector<std::string>{Catalog::RuntimePath() + "/" + kLoginBundle});
  EXPECT_TRUE(catalog.getDependentABByKey("ui/login/none.png").empty());
}

TEST_F(CatalogOnPackedContentTest, ALabelsLocationsLoadOneByOne) {
  Start();
  std::vector<std::string> loaded;
  // The label stands for three assets of different types, so they are located and loaded as the
  // base type Object.
  for (const catalog::LocationPtr& location : catalog.Locate("login", typeid(engine::Object))) {
    auto handle = catalog.LoadAssetAsync<engine::Object>(location);
    StepUntilDone(handle);
    ASSERT_NE(handle.Result(), nullptr) << handle.OperationException();
    loaded.push_back(location->PrimaryKey());
  }
  EXPECT_EQ(loaded, (std::vector<std::string>{"ui/login/bg.png", "ui/login/panel.mat",
                                              "ui/login/panel.prefab"}));
  // Locating as Object succeeds for the texture, so the mismatch with TextAsset is found only at
  // the load.
  auto wrongType = catalog.LoadAssetAsync<engine::TextAsset>(
      catalog.Locate("ui/login/bg.png", typeid(engine::Object)).front());
  StepUntilDone(wrongType);
  EXPECT_EQ(wrongType.OperationException(),
            "catalog: \"ui/login/bg.png\" is a texture, not a TextAsset");
}

TEST_F(CatalogOnPackedContentTest, LocatorsAreAskedInRegistrationOrder) {
  Start();
  auto second = std::make_shared<catalog::ResourceLocationMap>("second");
  // Both locators now know main.lua, and the differing internal id "other.lua" shows which one
  // answered. These locations are only looked up, never loaded, so no such file has to exist.
  second->Add("main.lua", std::make_shared<ResourceLocation>(
                              "main.lua", "other.lua", ResourceLocationKind::Asset,
                              std::vector<catalog::LocationPtr>{}, catalog::AssetKind::Text));
  second->Add("only-second", std::make_shared<ResourceLocation>("only-second", "x.lua",
                                                                ResourceLocationKind::Asset));
  catalog.AddResourceLocator(second);
  EXPECT_EQ(catalog.Locate("main.lua", typeid(engine::Object)).front()->InternalId(), "main.lua");
  // The first locator lacks this key, so the lookup goes on to the second.
  EXPECT_TRUE(catalog.hasKey("only-second"));
  // The front locator is the one start-up registered; with it gone, the second answers for
  // main.lua.
  catalog.RemoveResourceLocator(catalog.ResourceLocators().front());
  EXPECT_EQ(catalog.Locate("main.lua", typeid(engine::Object)).front()->InternalId(), "other.lua");
  catalog.ClearResourceLocators();
  EXPECT_FALSE(catalog.hasKey("only-second"));
}

}  // namespace
}  // namespace pack::testing

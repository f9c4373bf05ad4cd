/*
 * Exercises package, atlas, sound and string table loading against content written by the tests
 * themselves. A test writes its packages, calls PackAndStart and then adds packages, with Step
 * letting asynchronous loads arrive. Completions collect in answers, while Refs and IsPooled show
 * whether references taken from the asset manager were given back. The language fragments and the
 * registry are static state of UIPackage, so the fixture and several tests reset them.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine_types.h"
#include "platform/lua/lua_env.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/loomkit_types.h"
#include "ui/toolkit/translation_helper.h"
#include "ui/toolkit/ui_package.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

// One image on one atlas page, shown by the component Main; a sound.
constexpr const char* kPicture = R"({
  "images": ["pic.png"], "sounds": ["tap.mp3"],
  "components": [{"name": "Main", "width": 10, "height": 10, "children": [
    {"kind": "image", "name": "pic", "image": "pic"}]}]})";

// Builds the key AtlasKey yields without redirection: "Login" gives "LOOM/Login/Login_atlas0.png".
std::string Atlas(const std::string& name) {
  return "LOOM/" + name + "/" + name + "_atlas0.png";
}

class UIPackageLoadingTest : public UIContentTest {
 protected:
  // These statics outlive the test; a fragment left behind would redirect the atlases of the next
  // one.
  ~UIPackageLoadingTest() override {
    UIPackage::s_langPackName.clear();
    UIPackage::s_defaultPackName.clear();
    UIPackage::autoLoadCommonPackage = true;
  }

  // Must run before PackAndStart, which makes the written files loadable. The packages share one
  // description, so they differ in name alone.
  void Packages(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      WriteUIPackage(name, kPicture, {{"pic.png", {4, 4}}}, {{"tap.mp3", "ID3"}});
    }
  }

  // Adds a package and collects what each completion received, in order.
  void Add(const std::string& name, bool async) {
    // The completion captures the fixture, so a pending load must not finish after the test has
    // ended.
    UIPackage::AddPackageEx(name, async, [this](const std::string& added, UIPackage* package) {
      answers.emplace_back(added, package);
    });
  }

  static PackageItem* AtlasItem(const std::string& package) {
    // The package must be registered already, as the result of GetByName is dereferenced
    // unchecked.
    return UIPackage::GetByName(package)->GetItemByName("atlas0");
  }

  // With the language fragment en over the default cn, an atlas of cn_main loads from en_main's
  // key when the facade knows it.
  void ExpectLanguageRedirection(bool withEnglish) {
    const std::string loaded = Atlas(withEnglish ? "en_main" : "cn_main");
    UIPackage::SetDefaultPack("cn");
    UIPackage::SwitchLanguage("en");
    EXPECT_TRUE(log.Contains("<color=yellow>[SetDefaultPack] LOOM/cn/</color>"));
    EXPECT_TRUE(log.Contains("<color=yellow>[SwitchLanguage] LOOM/en/</color>"));
    Add("cn_main", true);
    // Two rounds of steps are needed: the first brings in the descriptor, and creating the object
    // then asks for the atlas, which arrives in the second.
    Step(3);
    ASSERT_NE(UIPackage::CreateObject("cn_main", "Main"), nullptr);
    Step(3);
    EXPECT_EQ(AtlasItem("cn_main")->texture->texPath, loaded);
    EXPECT_EQ(Refs(loaded), 1u);
    // AtlasKey logs this line when it redirects, so its absence shows that the plain key was used.
    EXPECT_EQ(log.Contains("<color=yellow>[LoadAtlasAsync] " + Atlas("en_main") + "</color>"),
              withEnglish);
    // Removing the package must return the reference its texture holds, taking the count from 1 to
    // 0.
    UIPackage::RemoveAllPackages();
    EXPECT_EQ(Refs(loaded), 0u);
  }

  std::vector<std::pair<std::string, UIPackage*>> answers;
};

TEST_F(UIPackageLoadingTest, CommonPackageNames) {
  // Covers a single dash, no dash, a leading dash, a name that is its own common package, and
  // several dashes where the first one counts.
  const std::pair<const char*, const char*> cases[] = {
      {"Login-main", "Login-com"}, {"Login", "Login-com"}, {"-x", "-x-com"},
      {"Login-com", "Login-com"},  {"a-b-c", "a-com"},
  };
  for (const auto& [name, common] : cases) {
    EXPECT_EQ(UIPackage::CommonPackageName(name), common) << name;
  }
  EXPECT_EQ(UIPackage::DescriptorKey("Login"), "LOOM/Login/Login_lmk.bytes");
}

TEST_F(UIPackageLoadingTest, TheCommonPackageLoadsFirstAndDescriptorsGoToTheReleasedPool) {
  Packages({"Login-com", "Login-main"});
  PackAndStart();
  for (const bool async : {true, false}) {
    // Without this the second pass would be answered from the registry and would not test the
    // synchronous path.
    UIPackage::RemoveAllPackages();
    answers.clear();
    Add("Login-main", async);
    Step(5);
    ASSERT_EQ(answers.size(), 1u) << async;
    ASSERT_NE(answers[0].second, nullptr);
    EXPECT_EQ(answers[0].second, UIPackage::GetByName("Login-main"));
    EXPECT_EQ(UIPackage::GetById("Login-main"), answers[0].second);
    ASSERT_NE(UIPackage::GetByName("Login-com"), nullptr);
    // The front of the list is the package registered first, so this proves that the common one
    // preceded the main one.
    EXPECT_EQ(UIPackage::GetPackages().front(), UIPackage::GetByName("Login-com"));
    for (const std::string key :
         {"LOOM/Login-main/Login-main_lmk.bytes", "LOOM/Login-com/Login-com_lmk.bytes"}) {
      // Zero references alone could also mean the key was not loaded; being pooled as well shows
      // it was loaded and then released.
      EXPECT_EQ(Refs(key), 0u) << key;
      EXPECT_TRUE(Manager().IsPooled(key)) << key;
    }
  }
}

TEST_F(UIPackageLoadingTest, APackageThatIsItsOwnCommonPackageIsRegisteredOnce) {
  Packages({"Login-com"});
  PackAndStart();
  Add("Login-com", true);
  Step(5);
  ASSERT_EQ(answers.size(), 1u);
  // CommonPackageName returns "Login-com" for itself, so no separate common load starts and the
  // registry holds exactly the one package.
  EXPECT_EQ(UIPackage::GetPackages(), std::vector<UIPackage*>{answers[0].second});
}

TEST_F(UIPackageLoadingTest, WithoutACommonDescriptorOnlyTheMainOneLoads) {
  Packages({"Login"});
  PackAndStart();
  Add("Login", true);
  Step(5);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0].second, nullptr);
  // The common key is looked up before loading, so no loader is made for a descriptor that does
  // not exist.
  EXPECT_FALSE(Manager().HasLoader("LOOM/Login-com/Login-com_lmk.bytes"));
  EXPECT_EQ(Manager().FindLoader("LOOM/Login-com/Login-com_lmk.bytes"), nullptr);
}

TEST_F(UIPackageLoadingTest, ARegisteredNameIsAnsweredAtOnceWithoutTheFacade) {
  Packages({"Login"});
  PackAndStart();
  Add("Login", false);
  const std::string key = "LOOM/Login/Login_lmk.bytes";
  // Pooled here and still pooled after two more calls: a new load would have taken the key out of
  // the pool.
  ASSERT_TRUE(Manager().IsPooled(key));
  Add("Login", true);
  Add("Login", false);
  // No Step ran since the calls, so even the asynchronous one was answered inside AddPackageEx.
  ASSERT_EQ(answers.size(), 3u) << "answered without a step";
  EXPECT_EQ(answers[1].second, answers[0].second);
  EXPECT_EQ(answers[2].second, answers[0].second);
  EXPECT_TRUE(Manager().IsPooled(key)) << "not loaded again";
}

TEST_F(UIPackageLoadingTest, MissingAndRejectedDescriptors) {
  Write("LOOM/Bad/Bad_lmk.bytes", "not a description");
  Packages({"Login"});
  PackAndStart();
  for (const bool async : {true, false}) {
    answers.clear();
    Add("None", async);
    Add("Bad", async);
    Step(5);
    ASSERT_EQ(answers.size(), 2u) << async;
    // Keyed by name, because the order in which the two answers arrive does not matter here.
    const std::map<std::string, UIPackage*> answered(answers.begin(), answers.end());
    EXPECT_EQ(answered.at("None"), nullptr);
    // The two failures differ: a missing descriptor answers null, while an unreadable one answers
    // with a package that stays out of the registry.
    ASSERT_NE(answered.at("Bad"), nullptr) << "a rejected package is still handed on";
    EXPECT_EQ(UIPackage::GetByName("Bad"), nullptr);
    EXPECT_EQ(UIPackage::GetById("Bad"), nullptr);
    // Failed loads must return their references too.
    EXPECT_EQ(Refs("LOOM/None/None_lmk.bytes"), 0u);
    EXPECT_EQ(Refs("LOOM/Bad/Bad_lmk.bytes"), 0u);
  }
  EXPECT_TRUE(UIPackage::GetPackages().empty());
}

TEST_F(UIPackageLoadingTest, CallsForANameLoadingJoinThatLoad) {
  Packages({"Login-com", "Login"});
  PackAndStart();
  Add("Login", true);
  // The second call finds the name in the waiting list and joins it, so both are answered by one
  // load.
  Add("Login", true);
  EXPECT_TRUE(answers.empty());
  // Asks for the same name while the asynchronous load is under way. It must finish registration
  // before returning, and FinishAsync must then reuse that package and not build a second one.
  Add("Login", false);
  UIPackage* registered = UIPackage::GetByName("Login");
  ASSERT_NE(registered, nullptr) << "the synchronous call registers at once";
  ASSERT_FALSE(answers.empty());
  Step(5);
  // Three calls so far, three answers, whichever load served them.
  ASSERT_EQ(answers.size(), 3u);
  for (const auto& [name, package] : answers) EXPECT_EQ(package, registered);
  Add("Login", true);
  // The name is registered now, so the fourth answer comes without a step.
  EXPECT_EQ(answers.size(), 4u);
  EXPECT_EQ(UIPackage::GetPackages().size(), 2u) << "one Login, one Login-com";
  EXPECT_EQ(Refs("LOOM/Login/Login_lmk.bytes"), 0u);
  EXPECT_EQ(Refs("LOOM/Login-com/Login-com_lmk.bytes"), 0u);
}

TEST_F(UIPackageLoadingTest, AtlasKeysFollowTheLanguageWhenTheFacadeKnowsTheKey) {
  // Writing "en_main" as well makes the redirected key known to the facade; the next test leaves
  // it out and expects the plain key.
  Packages({"cn_main", "en_main"});
  PackAndStart();
  ExpectLanguageRedirection(true);
}

TEST_F(UIPackageLoadingTest, AtlasKeysStayWithoutTheLanguagesKey) {
  Packages({"cn_main"});
  PackAndStart();
  ExpectLanguageRedirection(false);
}

TEST_F(UIPackageLoadingTest, AnEmptyDefaultFragmentRedirectsNothing) {
  // "enmain" is what "main" would turn into if "en" were put in front of it. Because that package
  // exists, a wrong redirect would show up in the texture's path.
  Packages({"main", "enmain"});
  PackAndStart();
  UIPackage::SwitchLanguage("en");
  Add("main", false);
  ASSERT_NE(Create("main", "Main"), nullptr);
  EXPECT_EQ(AtlasItem("main")->texture->texPath, Atlas("main"));
}

TEST_F(UIPackageLoadingTest, ApplyLanguageChangeLoadsTheDefaultPackagesAtlasesAgain) {
  Packages({"cn", "en"});
  PackAndStart();
  // Added synchronously, so ResetAsset reloads through LoadAtlasSync and the checks below need no
  // steps.
  Add("cn", false);
  ASSERT_NE(Create("cn", "Main"), nullptr);
  EXPECT_EQ(Refs(Atlas("cn")), 1u);
  UIPackage::SetDefaultPack("cn");
  UIPackage::SwitchLanguage("en");
  UIPackage::ApplyLanguageChange();
  EXPECT_TRUE(log.Contains("<color=yellow>[LoadAtlasSync] " + Atlas("en") + "</color>"));
  // The reference moves from one key to the other: "cn" drops from 1 to 0 and "en" rises to 1,
  // while the item still belongs to package "cn".
  EXPECT_EQ(Refs(Atlas("cn")), 0u);
  EXPECT_EQ(Refs(Atlas("en")), 1u);
  EXPECT_NE(AtlasItem("cn")->texture->nativeTexture(), nullptr);
}

TEST_F(UIPackageLoadingTest, EachAtlasAndSoundLoadGivesBackTheReferenceItTook) {
  Packages({"Login"});
  PackAndStart();
  Add("Login", true);
  Step(3);
  UIPackage* package = UIPackage::GetByName("Login");
  ASSERT_NE(Create("Login", "Main"), nullptr);
  Step(3);
  const std::string atlas = Atlas("Login");
  EXPECT_EQ(Refs(atlas), 1u) << "loaded";

  PackageItem* page = AtlasItem("Login");
  // Loads a key the texture already holds. The arrival takes a second reference and gives it
  // straight back, so the count stays at 1.
  UIPackage::LoadAtlasAsync("Login_atlas0", ".png", typeid(engine::Texture2D), page);
  Step(3);
  EXPECT_EQ(Refs(atlas), 1u) << "an arrival of the key already shown";

  PackageItem* sound = package->GetItemByName("tap");
  UIPackage::LoadAtlasAsync("Login_tap", ".mp3", typeid(engine::AudioClip), sound);
  // Of the two loads, the first arrival creates the clip wrapper and the second goes through
  // Reload. One reference must remain, not two.
  UIPackage::LoadAtlasAsync("Login_tap", ".mp3", typeid(engine::AudioClip), sound);
  Step(3);
  ASSERT_NE(sound->audioClip, nullptr);
  EXPECT_EQ(sound->audioClip->clipPath, "Login_tap.mp3");
  EXPECT_EQ(Refs("Login_tap.mp3"), 1u) << "a reload gives the previous reference back";

  // Stands in for another holder and raises the count to 2. The unload must bring it to 1;
  // releasing twice would reach 0 and take this holder's reference away.
  Manager().RetainAsset(atlas);
  package->UnloadAssets();
  EXPECT_EQ(Refs(atlas), 1u) << "released once: the other holder keeps its reference";
  EXPECT_EQ(Refs("Login_tap.mp3"), 0u);
  EXPECT_EQ(sound->audioClip, nullptr);
  Manager().ReleaseAsset(atlas, 1);

  // Creating the object again must start a new load, which shows that the unload also reset the
  // item's loaded state.
  ASSERT_NE(Create("Login", "Main"), nullptr);
  Step(3);
  EXPECT_EQ(Refs(atlas), 1u) << "loaded again after the unload";
  package->Dispose();
  EXPECT_EQ(Refs(atlas), 0u);
  // The package was disposed above, so removing it here must not release the atlas a second time.
  UIPackage::RemoveAllPackages();
  EXPECT_EQ(Refs(atlas), 0u) << "not released twice";
}

TEST_F(UIPackageLoadingTest, AnArrivalAfterThePackageWentOnlyReleases) {
  Packages({"Login"});
  PackAndStart();
  Add("Login", true);
  Step(3);
  ASSERT_NE(Create("Login", "Main"), nullptr);
  // The atlas load started by Create has not arrived yet. Its callback holds the item weakly,
  // finds it gone and gives the reference back.
  UIPackage::RemoveAllPackages();
  Step(3);
  EXPECT_EQ(Refs(Atlas("Login")), 0u);
}

TEST_F(UIPackageLoadingTest, AMissingAtlasReleasesItsKey) {
  Packages({"Login"});
  PackAndStart();
  Add("Login", false);
  PackageItem* page = AtlasItem("Login");
  // Points the item at a file that was not written, so the key becomes "LOOM/Login/Login_none.png"
  // and the load yields null.
  page->file = "Login_none.png";
  UIPackage::LoadAtlasSync("Login_none", ".png", typeid(engine::Texture2D), page);
  EXPECT_EQ(page->texture->nativeTexture(), nullptr);
  EXPECT_EQ(Refs("LOOM/Login/Login_none.png"), 0u);
}

TEST_F(UIPackageLoadingTest, PackageNamesOfUrls) {
  // A URL needs both the double slash and a later slash. An empty name between them is a result of
  // its own, distinct from nullopt.
  const std::pair<const char*, std::optional<std::string>> cases[] = {{"ui://Login/star", "Login"},
                                                                      {"ui://Login", std::nullopt},
                                                                      {"Login/star", std::nullopt},
                                                                      {"ui:///star", ""}};
  for (const auto& [url, name] : cases) EXPECT_EQ(UIPackage::GetPackageName(url), name) << url;
}

TEST_F(UIPackageLoadingTest, TheEmptyTextureIsMadeAfreshAfterBeingSetToNone) {
  // Held by value, so the old texture stays alive and its address cannot be reused by the new one,
  // which would spoil the comparison.
  const std::shared_ptr<NTexture> first = NTexture::Empty();
  NTexture::SetEmpty(nullptr);
  const std::shared_ptr<NTexture>& second = NTexture::Empty();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NE(second->nativeTexture(), nullptr);
}

TEST_F(UIPackageLoadingTest, LoadersLoadTheMissingPackagesOfTheirUrls) {
  Write("LOOM/Bad/Bad_lmk.bytes", "not a description");
  Packages({"Login", "Shown"});
  PackAndStart();
  Add("Shown", false);
  auto unexported = std::make_shared<GLoader>();
  // The package is registered but has no such item, which gives a different warning from a URL
  // that names no item.
  unexported->SetUrl("ui://Shown/none");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "LoadFromPackage: 引用了Shown包中未导出的资源ui://Shown/none"));
  auto unnamed = std::make_shared<GLoader>();
  unnamed->SetUrl("ui://Shown");
  EXPECT_TRUE(
      log.Contains(engine::LogType::Warning, "LoadFromPackage: 引用了不存在的资源:ui://Shown"));

  auto shown = std::make_shared<GLoader>();
  shown->SetUrl("ui://Login/pic");
  // Disposed while its package is still loading, so the later arrival must not give it a texture.
  auto gone = std::make_shared<GLoader>();
  gone->SetUrl("ui://Login/pic");
  gone->Dispose();
  auto rejected = std::make_shared<GLoader>();
  rejected->SetUrl("ui://Bad/pic");
  // Nothing is shown before a step, since the loader waits for the package to arrive.
  EXPECT_EQ(shown->texture(), nullptr);
  Step(5);
  ASSERT_NE(UIPackage::GetByName("Login"), nullptr);
  ASSERT_NE(shown->texture(), nullptr) << "shown once its package arrived";
  EXPECT_EQ(shown->texture()->width(), 4);
  EXPECT_EQ(gone->texture(), nullptr);
  EXPECT_EQ(rejected->texture(), nullptr);
  int rejections = 0;
  // Adds 1 for each log entry with this prefix, so a second attempt at the refused package would
  // make the sum 2.
  for (const auto& entry : log.entries()) rejections += entry.text.starts_with("UI package Bad");
  EXPECT_EQ(rejections, 1) << "a rejected package is loaded once";
}

TEST_F(UIPackageLoadingTest, ScriptsAddPackagesAndSwitchLanguage) {
  Packages({"Login"});
  PackAndStart();
  engine::RegisterEngineTypes();
  RegisterLoomkitTypes(reflect::Registry::Global());
  lua::LuaEnv env;
  // The synchronous add runs the Lua function before returning, so "added" is set when the script
  // reads it. The nil for a URL without a package keeps its place among the five results.
  const std::vector<reflect::Value> results = env.DoString(R"(
    local P = host.Loomkit.UIPackage
    P.SetDefaultPack('cn')
    P.SwitchLanguage('en')
    local added
    P.AddPackageEx('Login', false, function(name, package) added = name .. '|' .. package.name end)
    local box = P.CreateObject('Login', 'Main')
    return added, box ~= nil, P.GetPackageName('ui://Login/pic'), P.GetPackageName('Login'),
      P.s_langPackName
  )",
                                                           "ui.lua");
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].AsString(), "Login|Login");
  EXPECT_TRUE(results[1].AsBool());
  EXPECT_EQ(results[2].AsString(), "Login");
  EXPECT_TRUE(results[3].IsNil());
  EXPECT_EQ(results[4].AsString(), "en");
  EXPECT_TRUE(log.Contains("<color=yellow>[SwitchLanguage] LOOM/en/</color>"));
  env.Dispose();
}

TEST_F(UIPackageLoadingTest, StringTables) {
  Write("strings/en.xml",
        R"(<?xml version="1.0"?><strings><string name="title">Welcome &amp; hi</string>)"
        R"(<string name="ok">OK</string></strings>)");
  Write("strings/bad.xml", "<strings><string name=\"title\">Broken</strings>");
  Write("strings/other.xml", "<table><row>x</row></table>");
  Write("strings/entity.xml",
        "<!DOCTYPE strings [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>"
        "<strings><string name=\"title\">&ext;</string></strings>");
  PackAndStart();
  // Here applied is the outcome the completion should report, for either way of loading.
  struct Case {
    std::string key;
    bool async;
    bool applied;
  };
  // The good table comes first so that the failures after it can show that the earlier strings
  // survive. Loading it again at the end must replace the table and not add to it, so the count
  // stays at 2.
  const Case cases[] = {{"strings/en.xml", true, true},
                        {"strings/bad.xml", false, false},
                        {"strings/none.xml", false, false},
                        {"strings/other.xml", true, false},
                        {"strings/en.xml", false, true}};
  for (const Case& c : cases) {
    std::vector<bool> heard;
    UIPackage::SetStringSource(c.key, c.async,
                               [&heard](bool applied) { heard.push_back(applied); });
    Step(3);
    // Compares the whole list, so a completion that ran twice or not at all fails too.
    EXPECT_EQ(heard, std::vector<bool>{c.applied}) << c.key;
    EXPECT_EQ(TranslationHelper::Get("title"), "Welcome & hi") << c.key << ": the source stays";
    EXPECT_EQ(TranslationHelper::count(), 2u) << c.key;
    EXPECT_EQ(Refs(c.key), 0u) << c.key;
  }
  bool applied = false;
  UIPackage::SetStringSource("strings/entity.xml", false, [&applied](bool ok) { applied = ok; });
  EXPECT_TRUE(applied);
  // The document is accepted, but the external reference yields empty text in place of the
  // contents of the file it names.
  EXPECT_EQ(TranslationHelper::Get("title"), "") << "an external entity is never read";
  EXPECT_THROW(UIPackage::SetStringSource("strings/ok.xml", false, nullptr), std::invalid_argument);
  // No loader exists for the key, so the missing completion was refused before the asset manager
  // was asked.
  EXPECT_EQ(Manager().FindLoader("strings/ok.xml"), nullptr) << "raised before loading";
  // The string table is shared static state and would otherwise reach later tests.
  TranslationHelper::Clear();
}

}  // namespace
}  // namespace Loomkit

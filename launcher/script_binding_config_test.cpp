/*
 * Checks the script interface from both ends: the list itself is counted, and it is compared with
 * what running Lua code can reach. Most tests start content, initialise the host, put an object or
 * run a script in the Lua state, then read results back through `Eval` or from the C++ side. The
 * last test is the widest: it walks all named rows and compares the members visible from Lua with
 * a hand-written description of each provided type. The asset manager and the UI packages are
 * shared by the whole process, so the tests that fill them empty them again at the end.
 */
#include "launcher/script_binding_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_manager.h"
#include "core/local_storage.h"
#include "diagnostics/event_log.h"
#include "launcher/launcher.h"
#include "launcher/launcher_test_content.h"
#include "net/http_data.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderer.h"
#include "platform/engine/shader.h"
#include "platform/engine/sorting_group.h"
#include "platform/engine/sprite.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "platform/lua/member_policy.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/type.h"
#include "platform/render/additional_camera_data.h"
#include "platform/render/volume.h"
#include "platform/render/volume_profile.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/signal_asset.h"
#include "ui/animator_event_listener.h"
#include "ui/parallax_layer.h"
#include "ui/sprite_sheets.h"
#include "ui/toolkit/ui_package.h"
#include "ui/toolkit/ui_panel.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;
using Names = std::set<std::string>;

// Adds nothing to its base, `LuaHostTest`; it gives these tests a suite name of their own.
class ScriptBindingConfigTest : public LuaHostTest {};

// What one provided row's type offers scripts, from its own description (the engine stand-in's
// for the engine's types): the list of the row then decides which of these scripts see.
struct Surface {
  // Every public member the type itself declares for scripts; inherited ones are their type's.
  Names members;
  // Public members that this build keeps from scripts whatever the list says.
  Names hidden = {};
  // Named by the list, but the part of the system they belong to is still to come.
  Names notBuilt = {};
  // An object of the type, for its instance members; types of static members only have none.
  std::function<Value()> instance = {};
};

// Resolves a row by its path below `host`, and tells whether a member reads from Lua (a hidden
// or missing member gives no value at all, a visible one a value, nil included).
constexpr const char* kProbes = R"(
  function resolve(path)
    local node = host
    for part in string.gmatch(path, '[^.]+') do
      node = node[part]
      if node == nil then return nil end
    end
    return node
  end
  function visible(target, name)
    if target == nil then return false end
    local ok, count = pcall(function() return select('#', host.get(target, name)) end)
    if not ok then error('reading ' .. name .. ': ' .. tostring(count)) end
    return count == 1
  end
)";

// The last list of each named row, as the binding list keeps them.
std::map<std::string, const ScriptBindingConfig::Entry*> LastEntries() {
  // Assigning through `[]` overwrites, so a type added twice ends with its later row, the same
  // rule the binding code follows. The map also sorts by name, so the walk over it follows the
  // names, not the order of the list. The pointers lead into the static list and stay valid.
  std::map<std::string, const ScriptBindingConfig::Entry*> last;
  for (const auto& entry : ScriptBindingConfig::LuaCallHostDict()) {
    if (!entry.fullName.empty()) last[std::string(entry.fullName)] = &entry;
  }
  return last;
}

// "a b c" as the names a, b and c.
Names Words(std::string_view text) {
  Names names;
  // Repeated spaces give no empty names: for "a  b" the steps are "a" at 0, nothing at 2, "b" at
  // 3, and `start` then becomes 5 and ends the loop. Text split over several literals is joined
  // without a space, so a piece needs its own trailing space, or two names would fuse.
  for (std::size_t start = 0; start < text.size();) {
    // `find` gives `npos` after the last space; `min` turns that into the end of the text, so that
    // `end + 1` cannot wrap around to 0.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) names.emplace(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The names that the registry holds for this type itself, properties and methods together.
// Overloads share one name and so count once.
Names OwnMembers(const reflect::Type& type) {
  Names names;
  for (const auto& property : type.properties()) names.insert(property.name);
  for (const auto& method : type.methods()) names.insert(method.name);
  return names;
}

// A union: a name found in several of the sets is kept once, so the walk below probes it once.
Names Joined(std::initializer_list<const Names*> sets) {
  Names joined;
  for (const Names* set : sets) joined.insert(set->begin(), set->end());
  return joined;
}

// Pins the sizes of three fixed lists. A row added to or removed from one of them has to change
// its number here.
TEST_F(ScriptBindingConfigTest, ListCountsItsAdditionsAndDistinctTypes) {
  int additions = 0;
  // Adds `typeCount`, not 1, because one row can stand for several types. The system's types give
  // 49, the toolkit 53 and the platform rows 119, of which the tweening row alone is 30: 221 in
  // all.
  for (const auto& entry : ScriptBindingConfig::LuaCallHostDict()) additions += entry.typeCount;
  EXPECT_EQ(additions, 221);
  EXPECT_EQ(ScriptBindingConfig::HostCallLua().size(), 44u);
  EXPECT_EQ(ScriptBindingConfig::BlackList().size(), 21u);
}

// `Launcher` has a list without "@", so just the three names in it show. The test touches two of
// them and one member outside the list.
TEST_F(ScriptBindingConfigTest, LauncherShowsOnlyItsThreeMembers) {
  StartContent();
  Host().Initialize();
  engine::GameObject* root = engine::GameObject::Create("PersistRoot");
  Launcher* launcher = root->AddComponent<Launcher>();
  // Sets the global directly, so that scripts see this very object under the name `launcher`.
  Host().LuaEnv()->Global().RawSet("launcher",
                                   reflect::ToValueIn(launcher, reflect::Registry::Global()));
  // The write goes through the Lua value, and the next line reads the C++ field: the script works
  // on the object itself, not on a copy.
  Host().DoString("launcher.hasSDKInit = true", "test");
  EXPECT_TRUE(launcher->hasSDKInit);
  EXPECT_EQ(Eval("return type(launcher.InitCrashReporter)"), Value("function"));
  // `Version` is a member of the type, as the description in the last test says, yet it reads nil
  // because the list leaves it out. No error is raised.
  EXPECT_EQ(Eval("return host.Launcher.Version"), Value()) << "hidden by the list";
}

// Checks what scripts read off a loaded sequence: its length and one output per track.
TEST_F(ScriptBindingConfigTest, ScriptsReadASequenceDurationAndOutputs) {
  StartContent();
  Host().Initialize();
  // The first track holds one marker at 1.5 and the second nothing, so the expected duration of
  // 1.5 comes from the marker. Both tracks are named "cues", so names alone cannot tell the
  // outputs apart.
  const sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load("show", R"({
      "tracks": [{"type": "sequencer.SignalTrack", "name": "cues", "markers": [{"time": 1.5}]},
                 {"type": "sequencer.ControlTrack", "name": "cues"}]})");
  // Ends the test here if loading failed, as the asset is used right below; the loader's own
  // message is printed.
  ASSERT_NE(loaded.asset, nullptr) << loaded.error;
  Host().LuaEnv()->Global().RawSet("show",
                                   reflect::ToValueIn(loaded.asset, reflect::Registry::Global()));
  EXPECT_EQ(Eval("return show.duration"), Value(1.5));
  EXPECT_EQ(Eval("return #show.outputs"), Value(2));
  // Lua counts from 1, so index 2 is the second track, the control track.
  EXPECT_EQ(Eval("return show.outputs[2].name"), Value("cues"));
  EXPECT_EQ(Eval("return show.outputs[2].track.name"), Value("cues"));
  // Equal names, different tracks: each output must lead to its own track.
  EXPECT_EQ(Eval("return show.outputs[1].track ~= show.outputs[2].track"), Value(true));
}

// Runs engine objects from Lua: calls on an existing particle system and a curve built wholly in
// script.
TEST_F(ScriptBindingConfigTest, ScriptsDriveParticlesAndCurves) {
  StartContent();
  Host().Initialize();
  auto* particles = engine::GameObject::Create("fx")->AddComponent<engine::ParticleSystem>();
  Host().LuaEnv()->Global().RawSet("fx",
                                   reflect::ToValueIn(particles, reflect::Registry::Global()));
  // A simulation of 1.5 seconds leaves 15 particles, so a new system emits 10 per second. `Play`
  // follows `Simulate` and must keep that count.
  Host().DoString("fx:Simulate(1.5); fx:Play()", "test");
  EXPECT_EQ(Eval("return fx.particleCount"), Value(15));
  EXPECT_EQ(Eval("return fx.isPlaying"), Value(true));
  // The script passes a plain number where C++ expects an enumerator. The recorded call further
  // down shows that 0 arrives as `StopEmittingAndClear`, which is why the particle count drops to
  // 0.
  Host().DoString("fx:Stop(true, 0)", "test");
  EXPECT_EQ(Eval("return fx.particleCount"), Value(0)) << "0 stops and clears";
  EXPECT_EQ(particles->calls().back(), "Stop(true, StopEmittingAndClear)");
  // The later key is added first, so a right answer also needs the keys to be put in time order.
  // Halfway between (0, 0) and (1, 1) the curve must give 0.5.
  EXPECT_EQ(Eval("local c = host.engine.AnimationCurve(); c:AddKey(host.engine.Keyframe(1, 1)); "
                 "c:AddKey(host.engine.Keyframe(0, 0)); return c:Evaluate(0.5)"),
            Value(0.5));
}

// The reverse case of the launcher's list: with "@" in front, the names are the hidden ones.
TEST_F(ScriptBindingConfigTest, AssetManagerShowsAllButInitializeAndReset) {
  // Written before `StartContent`, so that the key is part of the content when the host starts.
  Write("cfg/item.lua", "return 1");
  StartContent();
  Host().Initialize();
  // A call through the same instance succeeds first. The nil results below therefore come from the
  // member policy, not from an instance that could not be reached.
  EXPECT_EQ(Eval("return host.Mox.Dravel.AssetManager.Instance:IsKeyExists('cfg/item.lua')"),
            Value(true));
  EXPECT_EQ(Eval("return host.Mox.Dravel.AssetManager.Instance.Initialize"), Value());
  EXPECT_EQ(Eval("return host.Mox.Dravel.AssetManager.Instance.Reset"), Value());
}

TEST_F(ScriptBindingConfigTest, ScriptsKeepSettingsAndHashFilesThroughTheCoreHelpers) {
  StartContent();
  Host().Initialize();
  Host().DoString(
      "local storage = host.Mox.Dravel.LocalStorage\n"
      "storage.SetValue('volume', '7')\n"
      "storage.Save()\n",
      "test");
  // Reads in C++ what the script stored, so both sides work on one store.
  EXPECT_EQ(LocalStorage::GetValue("volume"), "7");
  EXPECT_EQ(Eval("return host.Mox.Dravel.LocalStorage.GetValue('volume')"), Value("7"));
  // A key that was not set reads nil, not an empty string.
  EXPECT_EQ(Eval("return host.Mox.Dravel.LocalStorage.GetValue('missing')"), Value());
  EXPECT_EQ(Eval("return host.Mox.Dravel.FileUtil.GetSteamingMd5('')"),
            Value("d41d8cd98f00b204e9800998ecf8427e"));
}

// The C++ helpers report errors through an out-parameter, and Lua has none, so the message arrives
// as a second result. The script makes three calls that succeed and three that fail, and one loop
// checks both results of each.
TEST_F(ScriptBindingConfigTest, FileHelpersAnswerTheirOutParametersAsExtraResults) {
  StartContent();
  // Goes straight into the shipped folder after the content has started; the copy further down
  // looks for it there.
  std::ofstream(root / "shipped" / "extra.txt") << "shipped";
  Host().Initialize();
  Host().LuaEnv()->Global().RawSet("folder", Value((root / "persistent").string()));
  // The results are globals, not locals, since C++ reads them by name afterwards. The order
  // counts: the first move takes `a.bin` away, so the same move repeated has no source and fails.
  // `WriteString` fails because its parent folders do not exist, and the last copy because its
  // path climbs out with "..".
  Host().DoString(R"(
    local FileUtil = host.Mox.Dravel.FileUtil
    wrote, wroteErr = FileUtil.WriteBytes(folder .. '/a.bin', 'x\0y')
    moved, movedErr = FileUtil.MoveOverwrite(folder .. '/a.bin', folder .. '/b.bin')
    failed, failedErr = FileUtil.WriteString(folder .. '/no/such/c.txt', 'z')
    unmoved, unmovedErr = FileUtil.MoveOverwrite(folder .. '/a.bin', folder .. '/b.bin')
    copied, copiedErr = FileUtil.CopyFromSteamingAssetToPersistent('extra.txt')
    refused, refusedErr = FileUtil.CopyFromSteamingAssetToPersistent('../extra.txt')
  )",
                  "test");
  // One pair of script globals and what they should hold. `ok` and `error` are the names of the
  // globals, not their values.
  struct Outcome {
    const char* ok;
    const char* error;
    bool succeeded;
  };
  for (const Outcome& c :
       {Outcome{"wrote", "wroteErr", true}, Outcome{"moved", "movedErr", true},
        Outcome{"failed", "failedErr", false}, Outcome{"unmoved", "unmovedErr", false},
        Outcome{"copied", "copiedErr", true}, Outcome{"refused", "refusedErr", false}}) {
    EXPECT_EQ(Host().LuaEnv()->Global().RawGet(c.ok), Value(c.succeeded)) << c.ok;
    const Value error = Host().LuaEnv()->Global().RawGet(c.error);
    // The message is nil exactly when the call succeeded. On failure it must also hold some text.
    EXPECT_EQ(error.IsNil(), c.succeeded) << c.error;
    if (!c.succeeded) {
      EXPECT_FALSE(error.AsString().empty()) << c.error;
    }
  }
  EXPECT_EQ(Eval("return refusedErr"), Value("Refused path: ../extra.txt"));
  // Opened in binary mode, because the content includes a zero byte. The expected string is built
  // with its length, 3; without it the constructor would stop at the zero and compare just "x".
  std::ifstream moved(root / "persistent" / "b.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), std::string("x\0y", 3));
  std::ifstream copied(root / "persistent" / "extra.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "shipped");
}

// Follows one file from saving to reading it both ways. The flag asks for a Lua table when true
// and for text when false.
TEST_F(ScriptBindingConfigTest, ScriptsReadASettingsFileAsATableAndNeverItsRawText) {
  StartContent();
  Host().Initialize();
  Host().DoString(R"(
    local storage = host.Mox.Dravel.LocalStorage
    storage.SaveToFile('cfg.json', '{"name":"\\u4e2d","list":[1,2],"on":true,"none":null}')
    local cfg = storage.ReadFromFile('cfg.json', true)
    name, second, on, none = cfg.name, cfg.list[2], cfg.on, cfg.none
    text = storage.ReadFromFile('cfg.json', false)
    missing = storage.ReadFromFile('none.json', true)
  )",
                  "test");
  EXPECT_EQ(Eval("return name"), Value("中"));
  // Element 2 of [1, 2] is the number 2: a JSON array becomes a table counted from 1.
  EXPECT_EQ(Eval("return second"), Value(2));
  EXPECT_EQ(Eval("return on"), Value(true));
  // A JSON null reads as nil, which looks the same to a script as a key that is absent.
  EXPECT_EQ(Eval("return none"), Value());
  // The text is not what was saved character for character: the escape has become the character it
  // stands for.
  EXPECT_EQ(Eval("return text"), Value(R"({"name":"中","list":[1,2],"on":true,"none":null})"));
  EXPECT_EQ(Eval("return missing"), Value());
  // The raw reader exists on the type but is kept from scripts, so it reads nil.
  EXPECT_EQ(Eval("return host.Mox.Dravel.LocalStorage.ReadStrFromFile"), Value());
}

TEST_F(ScriptBindingConfigTest, ScriptsDriveTheBundleQueueAndPreloadUIPackages) {
  StartContent();
  Host().Initialize();
  // The table names `LOOM/a.bundle` alone. The script preloads `Image/b.bundle`, which is not in
  // it, so that callback comes at once; the bundle that is in the table keeps the download running
  // until `StopDownload`.
  AssetManager::Instance().SetBundlesDict({{"LOOM/a.bundle", "http://cdn.invalid/a"}});
  // `answer`, `during`, `after` and `progress` are globals so that `Eval` can read them later.
  // `during` and `after` have to be taken inside the script, on either side of `StopDownload`,
  // because the flag changes between them.
  Host().DoString(R"(
    local assets = host.Mox.Dravel.AssetManager.Instance
    assets:PreloadBundle('Image/b.bundle', 'http://cdn.invalid/b', function(key, url, ok)
      answer = key .. '|' .. url .. '|' .. tostring(ok)
    end)
    assets:PredownloadBundles()
    during = assets.isDownloading
    assets:StopDownload()
    after = assets.isDownloading
    assets:OnHide()
    assets:OnActive()
    progress = {}
    assets:PreloadUIPackages({'Login', 'Main'}, false, function(count)
      progress[#progress + 1] = count
    end)
  )",
                  "test");
  // The manager is a singleton that outlives this test, so its table is emptied for the tests that
  // follow.
  AssetManager::Instance().SetBundlesDict({});
  EXPECT_EQ(Eval("return answer"), Value("Image/b.bundle|http://cdn.invalid/b|true"))
      << "a bundle the table lacks answers at once";
  EXPECT_EQ(Eval("return during"), Value(true)) << "the run waits on a bundle that never reports";
  EXPECT_EQ(Eval("return after"), Value(false));
  // Both lines say False, since `OnHide` and `OnActive` are called after the download was stopped.
  EXPECT_TRUE(log.Contains("[Asset] OnHide: downloading = False"));
  EXPECT_TRUE(log.Contains("[Asset] OnActive: downloading = False"));
  // The callback gets a running count, 1 then 2, for the two names asked for. The count moves on
  // even though the content does not have `Main`, as the next check shows.
  EXPECT_EQ(Eval("return table.concat(progress, ',')"), Value("1,2"));
  EXPECT_EQ(Loomkit::UIPackage::GetByName("Main"), nullptr) << "the content has no such package";
  Loomkit::UIPackage::RemoveAllPackages();
}

// Two routes to a singleton must end at one object, and the raw Lua state handed to scripts must
// be the host's own.
TEST_F(ScriptBindingConfigTest, ClosedSingletonsGiveTheInstanceAndTheHostGivesItsRawState) {
  StartContent();
  Host().Initialize();
  // `rawequal` compares identity without calling metamethods, so two separate wrappers of one
  // object would not pass. The base is reached with brackets because a name with "<" and ">"
  // cannot follow a dot in Lua.
  EXPECT_EQ(Eval("local dravel = host.Mox.Dravel\n"
                 "return rawequal(dravel['Singleton<AssetManager>'].Instance, "
                 "dravel.AssetManager.Instance) and rawequal(dravel['Singleton<GlobalLuaEnv>']"
                 ".Instance, host.GlobalLuaEnv.Instance)"),
            Value(true));
  Host().DoString("raw = host.GlobalLuaEnv.Instance:GetRawLuaL()", "test");
  EXPECT_EQ(Eval("return type(raw)"), Value("userdata"));
  lua_State* L = Host().GetRawLuaL();
  // Pushes the global on the stack, compares its pointer with the state, then pops it, which
  // leaves the stack at the height it had.
  lua_getglobal(L, "raw");
  EXPECT_EQ(lua_touserdata(L, -1), static_cast<void*>(L));
  lua_pop(L, 1);
}

TEST_F(ScriptBindingConfigTest, BlackListGenHidesAssetManagersInitializeAndReset) {
  // No host is initialised here, so the types are registered directly. A registry that was filled
  // by an earlier test is left as it is.
  ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
  std::vector<std::vector<std::string>> assetRows;
  for (auto& row : ScriptBindingConfig::BlackListGen()) {
    if (row[0] == "Mox.Dravel.AssetManager") assetRows.push_back(row);
  }
  // `Initialize` and `Reset` have one overload each, hence two rows. The check ends the test on
  // any other number, so the indexing below stays in range.
  ASSERT_EQ(assetRows.size(), 2u);
  EXPECT_EQ(assetRows[0][1], "Initialize");
  // Type, method and one parameter make three strings; `Reset` takes no parameters, so its row has
  // two.
  EXPECT_EQ(assetRows[0].size(), 3u) << "one parameter type";
  EXPECT_EQ(assetRows[1], (std::vector<std::string>{"Mox.Dravel.AssetManager", "Reset"}));
}

// Compares list, descriptions and Lua in four stages: make objects for the types that need one,
// describe each provided type, probe the names from Lua, then check that no description is left
// over. A member that is registered but not described, or shown though its list hides it, makes
// its row fail. When a type gains a script member, its description here needs that name too.
TEST_F(ScriptBindingConfigTest, EveryProvidedRowResolvesWithExactlyItsVisibleMembers) {
  // A description the toolkit rejects: the package is handed on unregistered.
  Write("LOOM/Probe/Probe_lmk.bytes", "probe");
  StartContent();
  Host().Initialize();
  // Holder for the components that the descriptions below attach. The particle system gets an
  // object of its own.
  engine::GameObject* root = engine::GameObject::Create("PersistRoot");
  Launcher* launcher = root->AddComponent<Launcher>();
  // Wraps a C++ object as a function that makes its Lua value on demand. The pointer is captured
  // by value and the wrapper does not own the object, so it has to exist until its row is probed.
  const auto hosted = [](auto* object) {
    return [object] { return reflect::ToValueIn(object, reflect::Registry::Global()); };
  };
  // The counterpart for objects that Lua makes or hands out: the expression is kept and runs when
  // the row is probed, after the host is up. The local name `lua` does not hide the namespace, as
  // a name before `::` is not looked up among variables.
  const auto lua = [](std::string expression) { return [expression] { return Eval(expression); }; };
  // Registered first, so that `Find` has something to return.
  engine::Shader::Register("probe");
  engine::Shader* shader = engine::Shader::Find("probe");
  // `engine.` with a dot is an object and `engine::` the namespace; the two share a name, and C++
  // tells them apart by the `::`.
  engine::Texture2D* texture = engine.CreateObject<engine::Texture2D>("probe", 2, 2);
  // Held here as a shared pointer because the table below takes the bare pointer with `get()`,
  // which owns nothing. The same goes for `signal`.
  const auto httpData = std::make_shared<HttpData>(std::vector<std::uint8_t>{'h', 'i'});
  const std::shared_ptr<sequencer::SignalAsset> signal = sequencer::SignalAsset::Named("probe");
  // Filled in by the callback. The table copies the pointer when it is built, so the package has
  // to be added, and the callback run, before that.
  Loomkit::UIPackage* probePackage = nullptr;
  Loomkit::UIPackage::AddPackageEx(
      "Probe", false,
      [&](const std::string&, Loomkit::UIPackage* package) { probePackage = package; });

  // Keys are registered names; the fields are members, hidden, not built and instance, in that
  // order. Names in the second and third are expected to give nothing. A type whose members are
  // all static leaves the instance out, as `Mox.Dravel.FileUtil` does, and one with no members of
  // its own has an empty set, as `Loomkit.GGroup` does. Names must match the registered ones
  // exactly. A second entry for the same key would be ignored without notice, since a map keeps
  // the first.
  const std::map<std::string, Surface> surfaces{
      {"Launcher",
       {Words("ResetToLaunch hasSDKInit InitCrashReporter Version MainLua isCoverInstall receiver "
              "ZenkCallback OnCommand GetAvailablePort"),
        {},
        {},
        hosted(launcher)}},
      {"Mox.Dravel.AssetManager",
       {Words("LoadAssetAsync LoadAssetSync LoadSpriteSync LoadSpriteAsync InstantiateAsync "
              "InstantiateSync PreloadAsset PreloadAssets PreloadShaderVariants PreloadUIPackages "
              "ReleaseAsset ClearUnUsedAssets ClearSingleAsset CheckResource IsKeyExists "
              "getDependentABByKey FreeGameObject GetUsedPssMemory Initialize Reset "
              "PredownloadBundles StartPreload PreloadBundle StopDownload OnHide OnActive "
              "isDownloading"),
        Words("ParseBundleDict _bundlesDict _isDownloading"),
        {},
        lua("return host.Mox.Dravel.AssetManager.Instance")}},
      // The start time has no script value.
      {"Adapter",
       {Words("Top Bottom Left Right Width Height hostName Platform Model System Version Brand "
              "SdkVersion BenchmarkLevel Init dumpDelta ReportAnalyticsDelta SetOnShow SetOnHide "
              "SetOnUnhandledRejection SetOnErrpr SetMiniTouchEndCallback SensitiveWordCheck "
              "ReplaceSensitiveWords GetLaunchOptionsSync GetOnShowParam requestSubscribe isIphone "
              "ReportEvent InitWX InitTT OnWXShow OnWXHide ReportScene ReportAnalytics "
              "ReportAnalyticsNum CheckUpgrade CheckUpgradeTT CheckUpgradeWX TriggerGC Restart "
              "PlayAd getSubscribeStatus AddShortcut CheckShortcut CheckScene NavigateToScene "
              "OpenServiceConversation SetClipboardData GetClipboardData RequirePrivacyAuthorize "
              "Share")}},
      {"Mox.Dravel.LuaException",
       {Words("s_HOST_EXCEPTION s_LUA_EXCEPTION header canReport hasException luaCallback "
              "crashReportBeforeCallback ThrowException ReportExcetionHost ReportExcetionLua "
              "ResetLuaEnv DebugError"),
        Words("s_lastException ReportLua ReportToCrashReporter")}},
      {"Mox.Dravel.LocalStorage",
       {Words("GetValue SetValue ClearValue Save Read ReadUserSetting SaveUserSetting "
              "ClearUserSetting ReadUserModelSetting SaveUserModelSetting ClearUserModelSetting "
              "ReadVersion SaveVersion ReadPacket SavePacket ReadUpdateCounter SaveUpdateCounter "
              "ReadFromFile SaveToFile SaveBytes"),
        Words("ReadStrFromFile _settingDic _readFlag")}},
      {"Mox.Dravel.NetworkManager",
       {Words("Connect Reconnect Send Process SetDataCallback CloseSocket Reset isConnected "
              "initProtoxs UpdateSpecialProtoId ResetCSeq cseq userId openDecompress "
              "supportDecompress"),
        Words("_cseq _userId _OnStatusChange"),
        {},
        lua("return host.Mox.Dravel.NetworkManager.instance")}},
      {"Mox.Dravel.HttpManager",
       {Words("Get Post PostJson Put PutJson DefaultTimeoutMs JsonContentType")}},
      {"Mox.Dravel.HttpData", {Words("Data Text"), Words("_text"), {}, hosted(httpData.get())}},
      {"Mox.Dravel.PbGenerateManager",
       {Words("RegisterCallBack GeneratePbFilePath GeneratePbFile ResetLuaEnv"),
        Words("_pbGenerateCallback"),
        {},
        lua("return host.Mox.Dravel.PbGenerateManager.instance")}},
      {"Mox.Dravel.AssetUpdateManager",
       {Words("md5FileName updateKeys downloadKeys size downloadSize downloadCount "
              "downloadSuccessCount copySize errMessage md5Info updatePath downloadThread checkMD5 "
              "downloadFail eventCallback REPLACE_RETRY_TIMES init CheckUpdate StartUpdate "
              "RetryDownload DownloadCallback DownloadSuccess DownloadEnd ReplaceResource "
              "GetLocalMd5 ClearCache CheckVideoPos InitCounter ClearCounter UpdateCounter "
              "GetCounter UpdateCounterType UpdateCounterWhenPause TestFunc"),
        Words("downloadIndex updateCounter counterType")}},
      {"Mox.Dravel.AssetPacketManager",
       {Words("packetFileName downloadFinishStroageKey integrityStroageKey UIABPrefix spPrefixList "
              "isPacket hasDownloadFinish updatePath totalSize missABDict downloadCB "
              "uiABPriorityDict downloadCompleteCB autoDownloadEffect onlyDownloadWithWifi "
              "checkIntegrity enableLimitDownload enableMD5Check curSpeed retryTimesDict "
              "abLoadedBeforeInitList abLoadCB priorityLoadedCB stateChangeCB dynamicList "
              "dynamicDownloadingList dynamicListLimit dynamicRetryTimes isDownloading "
              "priorityList staticDownloadingList staticListLimit staticRetryTimes mustDownloadAll "
              "init checkVersion hasResDownloaded downloadRes downloadAB startDownload "
              "stopDownload checkResIntegrity updateDownloadFinishRecord getUIABPriority "
              "getMissABCount GetMissABList isResExists hasPacketDownloaded ABLoaded "
              "setDownloadCompleteCB setPriorityLoadedCB setABLoadCB setStateChangeCB "
              "setABLoadBeforeInit ResetEnv Instance"),
        {},
        {},
        lua("return host.Mox.Dravel.AssetPacketManager.Instance")}},
      {"Mox.Dravel.AssetDownloadManager",
       {Words("RETRY_UPDATE_TIMES timeout id packetDownloaderList downloadingPacketDownloaderList "
              "DownloadFile DownloadPacket ReturnLimitPacketDownloader ResetEnv")}},
      {"Mox.Dravel.HttpLimitDownloader",
       {Words("DEFAULT_SLEEP_TIME DEFAULT_DOWNLOAD_SPEED DEFAULT_DOWNLOAD_TIMEOUT StartDownload "
              "Dispose add_completed remove_completed Progress DownloadedBytes IsDone m_File m_Url "
              "m_SleepTime"),
        Words("Close"),
        {},
        lua("return host.Mox.Dravel.HttpLimitDownloader()")}},
      {"Mox.Dravel.FileUtil",
       {Words("Exists LoadFileByPath WriteBytes WriteString MoveOverwrite EnsureFolder EmptyFolder "
              "CopyFromSteamingAssetToPersistent GetFileMd5 GetSteamingMd5")}},
      // The state handle and GetRawLFromEnv, which takes one, have no script value.
      {"GlobalLuaEnv",
       {Words("_luaGcInterval Initialize LoadMain DoString Require Tick CollectAll Destroy "
              "GetRawLuaL"),
        Words("_luaEnv _requiredLuaModule _lastGcTime"),
        {},
        lua("return host.GlobalLuaEnv.Instance")}},
      {"CfgReader",
       {Words("Instance GetInstance LoadCfgTable"),
        {},
        {},
        lua("return host.CfgReader.GetInstance()")}},
      {"Mox.Dravel.CfgTable",
       {Words("Load GetIndexById GetIndexByMix GetIndexByMixInt GetRow"),
        Words("_idIndex _keyInt2Index _key2Index _root"),
        {},
        lua("return host.Mox.Dravel.CfgTable()")}},
      // The statistics labels, keyed by code, have no script value: host maps cross keyed by text.
      {"Zenk",
       {Words("ANDROID_CLASS GetInstance Init SetHostObject Call CallString CallInt CallFloat "
              "CallBool openLog ReceiveNativeMsg SetLuaCallBack OnCorvelCallBack doNativeCbList "
              "ResetEnv reportLogInfo"),
        Words("_instance"),
        {},
        lua("return host.Zenk.GetInstance()")}},
      {"Mox.Dravel.MonoSingleton<PbGenerateManager>", {Words("instance")}},
      {"Mox.Dravel.MonoSingleton<NetworkManager>", {Words("instance")}},
      {"Mox.Dravel.MonoSingleton<LocalLog>", {Words("instance")}},
      {"Mox.Dravel.MonoSingleton<InputBrain>", {Words("instance")}},
      {"Mox.Dravel.Singleton<QualityManager>", {Words("Instance")}},
      {"Mox.Dravel.QualityManager",
       {Words("GetQualityLevel GetLevel UpdateDevicePerformanceLevel"),
        Words("deviceLevel"),
        {},
        lua("return host.Mox.Dravel.QualityManager.Instance")}},
      {"Mox.Dravel.ParallaxLayer",
       {Words("multiplier Init RefreshStartPos RefreshStartRotation"),
        Words("horizontalOnly cameraTransform hasInitBool conversionFloat parallaxType"),
        {},
        hosted(root->AddComponent<ParallaxLayer>())}},
      {"Mox.Dravel.AnimatorEventListener",
       {Words("animator addEventListener removeEventListener removeAllListeners addEvent "
              "removeEvent removeAllEventListeners onAnimatorEvent"),
        {},
        {},
        hosted(root->AddComponent<AnimatorEventListener>())}},
      {"Mox.Dravel.AnimatorEventListener.AnimatorEvent",
       {Words("addListener removeListener removeAllListeners invoke"),
        {},
        {},
        lua("return host.Mox.Dravel.AnimatorEventListener.AnimatorEvent()")}},
      {"engine.Animator",
       {Words("Play currentState runtimeAnimatorController"),
        {},
        {},
        hosted(root->AddComponent<engine::Animator>())}},
      {"engine.AnimationClip",
       {Words("length events AddEvent"),
        {},
        {},
        hosted(engine.CreateObject<engine::AnimationClip>("clip", 1.0f))}},
      {"SpriteSheets",
       {Words("dataAsset anchor action timeScale isPlaying isLoop isDebug frameTime Init "
              "UpdateFrame Play Pause SetAnimation SetNextLoopAnimation GetCurrentAction "
              "AddComplete AddEvents add_Complete remove_Complete add_Events remove_Events "
              "GetTimeScale SetTimeScale IsValidAnimation IsEditing GetFrameKey"),
        Words("OnComplete TriggerAnimationEnd OnEvent"),
        {},
        hosted(root->AddComponent<SpriteSheets>())}},
      {"Mox.Dravel.InputBrain",
       {Words("AddClickListener RemoveClickListener AddDownListener RemoveDownListener "
              "AddUpListener RemoveUpListener AddMoveListener RemoveMoveListener Lock Unlock "
              "Clear"),
        Words("_clickEvent _downEvent _upEvent _moveEvent _inputState _downPosition "
              "_lastDownPosition _isOnUI _clickValidTime"),
        {},
        lua("return host.Mox.Dravel.InputBrain.instance")}},
      {"Mox.Dravel.LocalLog",
       {Words("MAX_LOG_COUNT Start logPath GetLogHistoryCount GetLogPath CopyLogContent "
              "AttachLuaLog DettachLuaLog"),
        {},
        {},
        lua("return host.Mox.Dravel.LocalLog.instance")}},
      {"Mox.Dravel.RealTimeLog",
       {Words("instance RELEASE_HOST DEBUG_HOST customDispatcher isConnecting tryConnect "
              "DebugConnect Connect Disconnect Close HookDebugLog sendEnabled sendLog send "
              "OnComponentShow OnComponentClose"),
        {},
        {},
        lua("return host.Mox.Dravel.RealTimeLog.instance")}},
      {"LuaProfiler", {Words("BeginSample EndSample")}},
      {"EventLog",
       {Words("GetInstance Instance LogEvent DumpEvents ClearLog UploadLog frameTick eventList "
              "startTime endTime logFileName backupLogFileName"),
        {},
        {},
        hosted(root->AddComponent<EventLog>())}},
      {"Mox.Dravel.UIRoot",
       {Words("instance ORDER_NAME DELAY_FRAME_TO_UNLOAD sceneRootTrans resourcesTrans "
              "videoRootTrans storyTrans mainCamera stageCamera persistRoot uiRootFolder "
              "uselessPackageLimit leftOffset physicalTopOffset screenSizeChangedCB "
              "onPackageChange GetPanelByOrder BringToTop AddPackageRef "
              "SubPackageRef LoadComponent ShowComponent LoadPrefab OnComponentClose ShowScene "
              "InitBehaviourEventCallback setLateUpdateCB ResetEnv onScreenSizeChanged "
              "checkScreenTouch LoadWebTexture LightGC BundleGC ResourceGC ClearUnUsedAssets "
              "ClearSingleAsset "
              "Get2DRaycastObj GetRaycastObj GetRayCastPoint AddParticleBehaviour "
              "RemoveParticleBehaviour AddParticlePrefab RemoveParticlePrefab"),
        Words("LightGCHostandLua ResourceGCIE Clear ClearAsset GetTexFromWebRequest"),
        Words("lateUpdateCB"),
        hosted(root->AddComponent<UIRoot>())}},
      {"Mox.Dravel.Common",
       {Words("StringValue Include IntValue BoolValue GetShortName BindChildren "
              "GetSystemLanguage SetPerspective")}},
      {"Mox.Dravel.CameraUtil",
       {Words("CalcCullingMask SetPosition SetRotation SetScale getCameraFovPositionByDistance "
              "GetCameraComponent addStackCamera")}},
      {"Mox.Dravel.CommonUtil", {Words("SHA256 HmacSHA256 Is64Bit")}},
      {"Mox.Dravel.GoUtil",
       {Words("SetPosition SetX SetY SetZ ResetPosition SetEulerAngles ResetEulerAngles SetScale "
              "ResetScale SetParent GetTransform initTransform setActive")}},
      {"Mox.Dravel.LOOMAssetUtil",
       {Words("SetDefaultFont RegisterFont RegisterFontSync SetDefaultAudio")}},
      {"Mox.Dravel.Singleton<GlobalLuaEnv>", {Words("Instance")}},
      {"Mox.Dravel.Singleton<AssetManager>", {Words("Instance")}},
      // The engine's types, with what the stand-in gives scripts.
      {"engine.Object",
       {Words("name hideFlags GetInstanceID"),
        {},
        {},
        lua("return host.engine.GameObject.Create('o')")}},
      {"Loomkit.EventDispatcher", {}},
      {"Loomkit.EventContext",
       {Words("type data sender PreventDefault isDefaultPrevented"),
        {},
        {},
        lua("return host.Loomkit.EventContext()")}},
      {"Loomkit.EventListener",
       {Words("type isEmpty Add Remove Clear Call"),
        {},
        {},
        lua("return host.Loomkit.GObject().onClick")}},
      {"Loomkit.DisplayObject",
       {Words("gameObject name x y SetPosition width height SetSize visible touchable alpha "
              "isDisposed Dispose"),
        {},
        {},
        lua("return host.Loomkit.Image()")}},
      {"Loomkit.Container",
       {Words("numChildren GetChildAt AddChild RemoveChild opaque sortingOrder"),
        {},
        {},
        lua("return host.Loomkit.Container()")}},
      {"Loomkit.Image", {Words("texture color"), {}, {}, lua("return host.Loomkit.Image()")}},
      {"Loomkit.TextField",
       {Words("text lines color"), {}, {}, lua("return host.Loomkit.TextField()")}},
      {"Loomkit.Shape",
       {Words("DrawRect Clear isEmpty"), {}, {}, lua("return host.Loomkit.Shape()")}},
      {"Loomkit.GoWrapper",
       {Words("SetWrapTarget wrapTarget"), {}, {}, lua("return host.Loomkit.GoWrapper()")}},
      {"Loomkit.NTexture",
       {Words("Empty nativeTexture width height texPath Dispose"),
        {},
        {},
        lua("return host.Loomkit.NTexture.Empty")}},
      {"Loomkit.RelationType", {Words("Left Center Right Top Middle Bottom Width Height Size")}},
      {"Loomkit.AnimOrientation",
       {Words("Horizontal Vertical HorizontalBackOut VerticalBackOut Alpha FreeTrans")}},
      {"Loomkit.AnimUnitType", {Words("None Row Column Cell")}},
      {"Loomkit.GObject",
       {Words("id data name x y SetXY SetPosition position size scale skew perspective width "
              "height SetSize SetPivot SetScale scaleX "
              "scaleY rotation rotationX rotationY alpha visible touchable text icon parent group "
              "displayObject asCom relations AddRelation RemoveRelation RemoveFromParent Dispose "
              "isDisposed onClick onPositionChanged onSizeChanged SetSkew SetRotationX "
              "SetRotationY SetRotationZ ChangeProperty originAlpha groupPosition groupPivot "
              "normalPosition normalPivot isFromGroup relationOffset PlayUIAnimation PlayTween "
              "StopAllUIAnimation addEffect"),
        {},
        {},
        lua("return host.Loomkit.GObject()")}},
      {"Loomkit.Relations",
       {Words("Add Remove Contains ClearAll isEmpty"),
        {},
        {},
        lua("return host.Loomkit.GObject().relations")}},
      {"Loomkit.GComponent",
       {Words("numChildren GetChildAt GetChild GetChildIndex GetChildren AddChild AddChildAt "
              "RemoveChild RemoveChildAt RemoveChildren SetChildIndex container scrollPane opaque "
              "baseUserData weaveBatching compType"),
        {},
        {},
        lua("return host.Loomkit.GComponent()")}},
      {"Loomkit.ScrollPane",
       {Words("viewWidth viewHeight contentWidth contentHeight posX posY ScrollTop ScrollBottom"),
        {},
        {},
        lua("return host.Loomkit.GList().scrollPane")}},
      {"Loomkit.GImage", {Words("color texture"), {}, {}, lua("return host.Loomkit.GImage()")}},
      {"Loomkit.GTextField",
       {Words("color font fontSize"), {}, {}, lua("return host.Loomkit.GTextField()")}},
      {"Loomkit.GGraph",
       {Words("DrawRect SetNativeObject color"), {}, {}, lua("return host.Loomkit.GGraph()")}},
      {"Loomkit.GGroup", {{}, {}, {}, lua("return host.Loomkit.GGroup()")}},
      {"Loomkit.GLoader",
       {Words("url texture component"), {}, {}, lua("return host.Loomkit.GLoader()")}},
      {"Loomkit.GButton",
       {Words("title selectedTitle selectedIcon selected UpdateTouchArea"),
        {},
        {},
        lua("return host.Loomkit.GButton()")}},
      {"Loomkit.GList",
       {Words("defaultItem foldInvisibleItems itemRenderer lineGap columnGap lineCount "
              "columnCount layout AddItemFromPool RemoveChildrenToPool SetVirtual isVirtual "
              "numItems RefreshVirtualList virtualChangesPending onVirtualRefreshed"),
        {},
        {},
        lua("return host.Loomkit.GList()")}},
      {"Loomkit.Window",
       {Words("contentPane Show Hide isShowing"), {}, {}, lua("return host.Loomkit.Window()")}},
      {"Loomkit.GRoot",
       {Words("inst ShowWindow HideWindow ApplyContentScaleFactor leftOffset physicalTopOffset "
              "topOffset"),
        {},
        {},
        lua("return host.Loomkit.GRoot.inst")}},
      {"Loomkit.Stage",
       {Words("inst isTouchOnUI stageWidth stageHeight onStageResized afterUpdate "
              "screenSizeChangedCB"),
        {},
        {},
        lua("return host.Loomkit.Stage.inst")}},
      {"Loomkit.Timers",
       {Words("inst catchCallbackExceptions Add CallLater Exists Remove"),
        {},
        {},
        lua("return host.Loomkit.Timers.inst")}},
      {"Loomkit.UIPackage",
       {Words("GetById GetByName CreateObject CreateObjectFromURL RemovePackage "
              "RemoveAllPackages id name assetPath UnloadAssets AddPackageEx SetStringSource "
              "SwitchLanguage SetDefaultPack ApplyLanguageChange GetPackageName unloadBundleByLOOM "
              "autoLoadCommonPackage s_langPackName s_defaultPackName"),
        {},
        {},
        hosted(probePackage)}},
      {"Loomkit.UIPanel",
       {Words("packageName componentName fitScreen ui container CreateUI sortingOrder "
              "SetSortingOrder offset position scale rotation SetHitTestMode updateComponent "
              "addDisplayObj createComponent"),
        {},
        {},
        hosted(root->AddComponent<Loomkit::UIPanel>())}},
      {"Loomkit.UIConfig", {Words("defaultFont buttonSoundVolumeScale")}},
      {"Loomkit.PixelHitTestMgr",
       {Words("inst loadConfig initConfigFromCache GetPixelHitTest"),
        {},
        {},
        lua("return host.Loomkit.PixelHitTestMgr.inst")}},
      {"engine.GameObject",
       {Words("Create Find transform layer activeSelf activeInHierarchy SetActive SendMessage "
              "GetComponent"),
        {},
        {},
        hosted(root)}},
      {"engine.Component", {Words("gameObject transform"), {}, {}, hosted(root->transform())}},
      {"engine.Behaviour", {Words("enabled isActiveAndEnabled"), {}, {}, hosted(launcher)}},
      {"engine.Transform",
       {Words("parent SetParent childCount GetChild Find GetSiblingIndex SetSiblingIndex "
              "localPosition position localRotation rotation localEulerAngles eulerAngles "
              "localScale lossyScale TransformPoint InverseTransformPoint"),
        {},
        {},
        hosted(root->transform())}},
      {"engine.Vector2", {Words("x y"), {}, {}, lua("return host.engine.Vector2()")}},
      {"engine.Vector3", {Words("x y z magnitude"), {}, {}, lua("return host.engine.Vector3()")}},
      {"engine.Vector4", {Words("x y z w"), {}, {}, lua("return host.engine.Vector4()")}},
      {"engine.Quaternion",
       {Words("x y z w eulerAngles Euler"), {}, {}, lua("return host.engine.Quaternion()")}},
      {"engine.Color", {Words("r g b a"), {}, {}, lua("return host.engine.Color()")}},
      {"engine.Rect", {Words("x y width height"), {}, {}, lua("return host.engine.Rect()")}},
      {"engine.Bounds", {Words("center extents"), {}, {}, lua("return host.engine.Bounds()")}},
      {"engine.Ray", {Words("origin direction"), {}, {}, lua("return host.engine.Ray()")}},
      {"engine.Time",
       {Words("time deltaTime unscaledTime unscaledDeltaTime realtimeSinceStartup frameCount "
              "timeScale fixedDeltaTime fixedTime maximumDeltaTime"),
        Words("Reset")}},
      {"engine.Screen",
       {Words("width height SetResolution dpi sleepTimeout"), Words("SetDpi Reset")}},
      {"engine.Input",
       {Words("touchCount GetTouch touches touchSupported multiTouchEnabled mousePosition "
              "GetMouseButton GetMouseButtonDown GetMouseButtonUp"),
        Words("SetTouches SetMouse BeginFrame Reset")}},
      {"engine.Application",
       {Words("persistentDataPath streamingAssetsPath dataPath platform isEditor isMobilePlatform "
              "isPlaying Quit isFocused isPaused targetFrameRate runInBackground systemLanguage "
              "version identifier internetReachability"),
        Words("SetPersistentDataPath SetPlatform quitRequested Reset")}},
      {"engine.Debug",
       {Words("Log LogWarning LogError LogAssertion LogException"),
        Words("SetLogHandler SetSink Reset")}},
      {"engine.Resources",
       {Words("Load UnloadAsset UnloadUnusedAssets"), Words("RegisterLoader Reset")}},
      {"engine.TextAsset",
       {Words("text"),
        {},
        {},
        hosted(engine.CreateObject<engine::TextAsset>("t", std::vector<std::uint8_t>{}))}},
      {"engine.WebRequest",
       {Words("Get Post Put method url SetRequestHeader timeout SendWebRequest IsDone result "
              "responseCode text data error responseHeaders GetResponseHeader Wait Dispose"),
        {},
        {},
        lua("return host.engine.WebRequest.Get('file:///probe')")}},
      {"engine.Camera",
       {Words("main orthographic orthographicSize fieldOfView aspect nearClipPlane farClipPlane "
              "cullingMask depth ScreenPointToRay"),
        Words("allCameras isMainCamera SetMainCamera ResetAspect"),
        {},
        hosted(root->AddComponent<engine::Camera>())}},
      {"engine.Renderer",
       {Words("sharedMaterial material sortingOrder HasPropertyBlock GetPropertyBlock "
              "SetPropertyBlock"),
        {},
        {},
        hosted(root->AddComponent<engine::Renderer>())}},
      {"engine.MeshRenderer", {{}, {}, {}, hosted(root->AddComponent<engine::MeshRenderer>())}},
      {"engine.MaterialPropertyBlock",
       {Words("GetFloat SetFloat GetInt SetInt GetVector SetVector GetColor SetColor GetTexture "
              "SetTexture HasProperty isEmpty Clear"),
        {},
        {},
        lua("return host.engine.MaterialPropertyBlock()")}},
      {"engine.SortingGroup",
       {Words("sortingOrder sortingLayerName"),
        {},
        {},
        hosted(root->AddComponent<engine::SortingGroup>())}},
      {"engine.ParticleSystem",
       {Words("Play Stop Clear Simulate isPlaying isEmitting particleCount loop playOnAwake "
              "duration emissionRate startColor randomSeed useAutoRandomSeed subEmittersCount "
              "AddSubEmitter RemoveSubEmitter GetSubEmitterSystem renderer"),
        {},
        {},
        hosted(engine::GameObject::Create("fx")->AddComponent<engine::ParticleSystem>())}},
      {"engine.AnimationCurve",
       {Words("Evaluate AddKey keys length"), {}, {}, lua("return host.engine.AnimationCurve()")}},
      {"engine.Keyframe",
       {Words("time value inTangent outTangent"), {}, {}, lua("return host.engine.Keyframe()")}},
      {"engine.Material",
       {Words("shader mainTexture GetFloat SetFloat GetInt SetInt GetVector SetVector GetColor "
              "SetColor HasProperty EnableKeyword DisableKeyword IsKeywordEnabled"),
        {},
        {},
        hosted(engine.CreateObject<engine::Material>(engine::Ref<engine::Shader>(shader)))}},
      {"engine.Shader",
       {Words("Find isSupported EnableKeyword DisableKeyword IsKeywordEnabled"),
        Words("Register Reset"),
        {},
        hosted(shader)}},
      {"engine.Sprite",
       {Words("texture rect"),
        {},
        {},
        hosted(engine.CreateObject<engine::Sprite>("s", engine::Ref<engine::Texture2D>(texture),
                                                   engine::Rect{0, 0, 2, 2}))}},
      {"engine.Texture2D", {Words("width height LoadImage"), {}, {}, hosted(texture)}},
      {"engine.Collider", {{}, {}, {}, hosted(root->AddComponent<engine::BoxCollider>())}},
      {"engine.BoxCollider",
       {Words("center size"), {}, {}, hosted(root->AddComponent<engine::BoxCollider>())}},
      {"engine.BoxCollider2D",
       {Words("offset size"), {}, {}, hosted(root->AddComponent<engine::BoxCollider2D>())}},
      {"render.AdditionalCameraData",
       {Words("renderType cameraStack renderPostProcessing"),
        Words("Of AddToStack RemoveFromStack isSceneViewCamera colorTarget"),
        {},
        hosted(root->AddComponent<render::AdditionalCameraData>())}},
      {"render.Volume",
       {Words("Add profile isGlobal weight priority"),
        {},
        {},
        hosted(root->AddComponent<render::Volume>())}},
      {"render.VolumeProfile",
       {Words("Create components Add"),
        Words("Has TryGet"),
        {},
        hosted(engine.CreateObject<render::VolumeProfile>())}},
      {"Mox.Dravel.PostProcessManager",
       {Words("UpdateCartoonMotionBlur UpdateChromaticDispersionEffect UpdateDistortionTwirl "
              "UpdateDitherPatternEffect UpdateFilterDistortionRingEffect "
              "UpdateGaussianBlurEffect UpdateInvertEffect UpdateManga1 UpdateManga2 "
              "UpdateNoisePatternEffect UpdateOldMovie UpdateRadialBlurEffect "
              "UpdateRadialLineEffect UpdateScreenBroken UpdateSpeedLineEffect "
              "UpdateThresholdEffect StartPostProcess EndPostProcess SetBloomIterations "
              "GetBloomIntensity SetBloomIntensity GetBloomScatter SetBloomScatter "
              "GetColorAdjustmentsPostExposure SetColorAdjustmentsPostExposure "
              "GetColorAdjustmentsContrast SetColorAdjustmentsContrast"),
        {},
        Words("texture nTexture captureFrame StartCaptureFrame StopCaptureFrame "
              "GenerateFrameTexture DestroyFrameTexture ShowFrame")}},
      {"sequencer.SequenceAsset",
       {Words("duration outputs"),
        {},
        {},
        hosted(engine.CreateObject<sequencer::SequenceAsset>(
            "q", 0.0, std::vector<std::shared_ptr<sequencer::Track>>{}))}},
      {"sequencer.Director",
       {Words("playableAsset time state wrapMode playOnAwake duration Play Pause Resume Stop "
              "Evaluate SetBinding GetBinding"),
        {},
        {},
        hosted(root->AddComponent<sequencer::Director>())}},
      {"sequencer.ClipAsset", {{}, {}, {}, lua("return host.sequencer.ClipAsset()")}},
      {"sequencer.SignalAsset", {Words("name"), {}, {}, hosted(signal.get())}},
  };

  // Defines `resolve` and `visible` as globals in the host's state before the walk calls them.
  Host().DoString(kProbes, "probes");
  Names walked;
  for (const auto& [name, entry] : LastEntries()) {
    // Adds the type's name to the message of a failed check in this pass; otherwise the messages
    // could not be told apart.
    SCOPED_TRACE(name);
    // The path is cut at dots: `Mox.Dravel.Singleton<AssetManager>` becomes three steps, the last
    // with its angle brackets. The comparison is made inside Lua, so C++ gets a plain boolean.
    const bool resolves = Eval("return resolve('" + name + "') ~= nil") == Value(true);
    // Covers both `NotProvided` and `NotVisible`: a script must find nothing at these names, and
    // there are no members to compare.
    if (entry->availability != ScriptBindingConfig::Availability::Provided) {
      EXPECT_FALSE(resolves) << "a row that is not provided reads nil";
      continue;
    }
    // From here on the walk needs the type, so the test ends if it is not there.
    ASSERT_TRUE(resolves);
    const auto surface = surfaces.find(name);
    // A row marked provided without a description in the table above stops the test, so a newly
    // provided type cannot be left out unnoticed.
    ASSERT_NE(surface, surfaces.end()) << "no description of the type's members";
    walked.insert(name);
    const Surface& described = surface->second;
    // Set in each pass, to nil when the type has no instance, so that the object of the previous
    // row cannot answer for this one. `visible` treats a nil target as not visible.
    Host().LuaEnv()->Global().RawSet("probed", described.instance ? described.instance() : Value());
    Host().DoString("probedType = resolve('" + name + "')", "test");

    // Built from the row's list in the same way as `Apply` does it, so the expectation follows the
    // list without a second copy of it here.
    const lua::MemberPolicy policy = lua::MemberPolicy::FromList(entry->members);
    Names expected;
    for (const std::string& member : described.members) {
      // For `Launcher` ten names are described and three pass the policy, so three are expected.
      // Names under `hidden` are not looked at here, so seeing one of them from Lua counts as an
      // error.
      if (policy.Shows(member) && !described.notBuilt.contains(member)) expected.insert(member);
    }
    const reflect::Type* type = reflect::Registry::Global().Find(name);
    ASSERT_NE(type, nullptr);
    // What the type has registered is added to the names to probe. Without it, a member that
    // exists but is described nowhere would stay unseen.
    const Names registered = OwnMembers(*type);
    Names seen;
    // Probes more than it expects: hidden and unbuilt names must be tried as well, or their
    // absence would prove nothing.
    for (const std::string& member :
         Joined({&described.members, &described.hidden, &described.notBuilt, &registered})) {
      // Static members show on the type and instance members on the object, so either one is
      // enough. Both are read through `host.get`, which distinguishes a member that holds nil from
      // one that is not there.
      const std::string probe =
          "return visible(probedType, '" + member + "') or visible(probed, '" + member + "')";
      if (Eval(probe) == Value(true)) seen.insert(member);
    }
    // Works both ways: a name that scripts cannot see is reported, and so is one they see without
    // its being expected.
    EXPECT_EQ(seen, expected);
  }
  Names described;
  for (const auto& [name, surface] : surfaces) described.insert(name);
  // The reverse check: a description whose row was removed or is no longer provided would
  // otherwise sit unused in the table.
  EXPECT_EQ(walked, described) << "every description belongs to a provided row";
  // Takes the probe package, and any other, out of the shared list.
  Loomkit::UIPackage::RemoveAllPackages();
}

}  // namespace
}  // namespace Mox::Dravel

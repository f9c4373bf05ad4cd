/*
 * Builds the table of host types that scripts may see and turns it into member policies, lists of
 * names and rows of hidden members. The table is assembled once, on first use, and lives as long
 * as the program. The name list, the generated hidden rows and the policies read it through one
 * helper that drops unnamed rows and lets a later addition replace an earlier one, so they agree
 * on which list counts. Type registration is separate: it fills a registry without looking at the
 * table, and hidden rows are generated only for types already registered there.
 */
#include "launcher/script_binding_config.h"

#include <algorithm>
#include <set>

#include "assets/asset_types_binding.h"
#include "config_tables/cfg_types_binding.h"
#include "content_update/asset_packet_types.h"
#include "content_update/content_update_types.h"
#include "content_update/download_types.h"
#include "core/core_types.h"
#include "diagnostics/diagnostics_types.h"
#include "effects/vexel_types.h"
#include "launcher/launcher_types.h"
#include "net/net_types.h"
#include "native_bridge/native_bridge_types.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/service_types.h"
#include "platform/lua/member_policy.h"
#include "platform/reflect/type.h"
#include "platform/sequencer/sequencer_types.h"
#include "platform_sdk/sdk_types.h"
#include "postfx/postfx_types.h"
#include "ui/toolkit/loomkit_types.h"
#include "ui/ui_script_types.h"

namespace Mox::Dravel {
namespace {

using Availability = ScriptBindingConfig::Availability;
using Entry = ScriptBindingConfig::Entry;

constexpr Availability kProvided = Availability::Provided;
constexpr Availability kAbsent = Availability::NotProvided;

// A list that hides nothing: "@" alone.
const std::vector<std::string> kExceptNothing{"@"};

// A row for a type of this system, where the registered name also serves as the description.
// Availability defaults to absent, so a row that gives just a name, such as `LauncherLayer`,
// counts as not provided; a type that scripts should reach must say `kProvided`.
Entry System(std::string_view fullName, Availability availability = kAbsent,
             std::vector<std::string> members = {}) {
  // `what` and `fullName` are views of the same characters. The row outlives this call, so callers
  // must pass text that lasts as long as the table; here that is string literals.
  return {fullName, fullName, std::move(members), availability};
}

// A row for an engine or package type, described in words beside its registered name. Availability
// has no default here, so a call has to state it.
Entry Platform(std::string_view what, std::string_view fullName, Availability availability,
               std::vector<std::string> members = {}) {
  return {what, fullName, std::move(members), availability};
}

// A type the engine stand-in does not offer: named by what it is, never by an invented class.
Entry Missing(std::string_view what, std::vector<std::string> members = {}) {
  // With an empty `fullName` the row is passed over when policies and name lists are made, so the
  // members given here affect neither. It still counts as one addition, since `typeCount` keeps
  // its default of 1.
  return {what, {}, std::move(members), kAbsent};
}

// A platform package that is not on this machine, counted as one row of `count` types.
Entry MissingPackage(std::string_view what, int count) {
  // The count reaches `typeCount` alone: the tweening row is one element of the list but adds 30
  // to the total of additions.
  return {what, {}, {}, kAbsent, count};
}

// Joins three groups in a fixed order: the system's types, the UI toolkit, then the platform.
// Order matters twice. A type keeps the place of its first addition, and it takes the member list
// of its last one, so moving a repeated row can change what scripts see.
std::vector<Entry> BuildEntries() {
  // `Launcher` names three members without "@", so just those show; `AssetManager` starts with
  // "@", so all but `Initialize` and `Reset` show. `LocalLog` and `InputBrain` are added twice
  // with equal lists, which raises the count of additions but not the count of types.
  std::vector<Entry> entries{
      // The system's own types.
      System("Launcher", kProvided, {"ResetToLaunch", "hasSDKInit", "InitCrashReporter"}),
      System("Mox.Dravel.AssetManager", kProvided, {"@", "Initialize", "Reset"}),
      System("Adapter", kProvided),
      System("LauncherLayer"),
      System("Mox.Dravel.LocalLog", kProvided),
      System("Mox.Dravel.LuaException", kProvided),
      System("Mox.Dravel.LocalStorage", kProvided),
      System("Mox.Dravel.ResourceUtil"),
      System("Mox.Dravel.NetworkManager", kProvided),
      System("Mox.Dravel.HttpManager", kProvided),
      System("Mox.Dravel.PostProcessManager", kProvided),
      System("Mox.Dravel.AnimatorEventListener", kProvided),
      System("Mox.Dravel.AnimatorEventListener.AnimatorEvent", kProvided),
      System("Mox.Dravel.UIRoot", kProvided),
      System("Mox.Dravel.RealTimeLog", kProvided),
      System("Mox.Dravel.ParticleSystemUtil"),
      System("Mox.Dravel.HttpData", kProvided),
      System("Mox.Dravel.CameraUtil", kProvided),
      System("Mox.Dravel.InputBrain", kProvided),
      System("Mox.Dravel.PbGenerateManager", kProvided),
      System("Mox.Dravel.Common", kProvided),
      System("Mox.Dravel.GoUtil", kProvided),
      System("Mox.Dravel.PhysicsUtil"),
      System("Mox.Dravel.CommonUtil", kProvided),
      System("Mox.Dravel.ParallaxLayer", kProvided),
      System("Mox.Dravel.AssetUpdateManager", kProvided),
      System("Mox.Dravel.AssetPacketManager", kProvided),
      System("Mox.Dravel.AssetDownloadManager", kProvided),
      // Scripts cannot reach the loader table: this build leaves it out of the interface.
      System("Mox.Dravel.AssetLoaderManager", Availability::NotVisible),
      System("Mox.Dravel.HttpLimitDownloader", kProvided),
      System("Mox.Dravel.LOOMAssetUtil", kProvided),
      System("Mox.Dravel.FileUtil", kProvided),
      System("GlobalLuaEnv", kProvided),
      System("Mox.Dravel.QualityManager", kProvided),
      System("EventLog", kProvided),
      System("LuaProfiler", kProvided),
      // The animation-event receivers are reached by name from clips, not from scripts.
      System("SpriteSheets", kProvided, {"@", "OnComplete", "TriggerAnimationEnd", "OnEvent"}),
      System("CfgReader", kProvided),
      System("Mox.Dravel.CfgTable", kProvided),
      System("Zenk", kProvided),
      System("Mox.Dravel.LocalLog", kProvided),
      System("Mox.Dravel.InputBrain", kProvided),
      // Closed singletons: each shows its instance getter, which its T inherits.
      System("Mox.Dravel.MonoSingleton<InputBrain>", kProvided),
      System("Mox.Dravel.MonoSingleton<PbGenerateManager>", kProvided),
      System("Mox.Dravel.MonoSingleton<NetworkManager>", kProvided),
      System("Mox.Dravel.MonoSingleton<LocalLog>", kProvided),
      System("Mox.Dravel.Singleton<GlobalLuaEnv>", kProvided),
      System("Mox.Dravel.Singleton<QualityManager>", kProvided),
      System("Mox.Dravel.Singleton<AssetManager>", kProvided),
  };

  // The UI toolkit, every member of each; the rows whose types are built here are provided.
  const struct {
    std::string_view name;
    // The registered name: "Loomkit." followed by `name` in all of these rows.
    std::string_view fullName;
    // False keeps the row in the list as `NotProvided`: it still counts as an addition and its
    // name still appears in `LuaCallHost`.
    bool provided;
  } toolkit[] = {
      {"Image", "Loomkit.Image", true},
      {"EventContext", "Loomkit.EventContext", true},
      {"EventListener", "Loomkit.EventListener", true},
      {"EventDispatcher", "Loomkit.EventDispatcher", true},
      {"InputEvent", "Loomkit.InputEvent", false},
      {"DisplayObject", "Loomkit.DisplayObject", true},
      {"Container", "Loomkit.Container", true},
      {"Stage", "Loomkit.Stage", true},
      {"Controller", "Loomkit.Controller", false},
      {"GObject", "Loomkit.GObject", true},
      {"GGraph", "Loomkit.GGraph", true},
      {"GGroup", "Loomkit.GGroup", true},
      {"GImage", "Loomkit.GImage", true},
      {"GLoader", "Loomkit.GLoader", true},
      {"GMovieClip", "Loomkit.GMovieClip", false},
      {"TextFormat", "Loomkit.TextFormat", false},
      {"GTextField", "Loomkit.GTextField", true},
      {"GRichTextField", "Loomkit.GRichTextField", false},
      {"GTextInput", "Loomkit.GTextInput", false},
      {"GComponent", "Loomkit.GComponent", true},
      {"GList", "Loomkit.GList", true},
      {"GRoot", "Loomkit.GRoot", true},
      {"GLabel", "Loomkit.GLabel", false},
      {"GButton", "Loomkit.GButton", true},
      {"GComboBox", "Loomkit.GComboBox", false},
      {"GProgressBar", "Loomkit.GProgressBar", false},
      {"GSlider", "Loomkit.GSlider", false},
      {"PopupMenu", "Loomkit.PopupMenu", false},
      {"ScrollPane", "Loomkit.ScrollPane", true},
      {"Transition", "Loomkit.Transition", false},
      {"UIPackage", "Loomkit.UIPackage", true},
      {"Window", "Loomkit.Window", true},
      {"GObjectPool", "Loomkit.GObjectPool", false},
      {"Relations", "Loomkit.Relations", true},
      {"RelationType", "Loomkit.RelationType", true},
      {"Timers", "Loomkit.Timers", true},
      {"GTween", "Loomkit.GTween", false},
      {"GTweener", "Loomkit.GTweener", false},
      {"EaseType", "Loomkit.EaseType", false},
      {"TweenValue", "Loomkit.TweenValue", false},
      {"GoWrapper", "Loomkit.GoWrapper", true},
      {"LongPressGesture", "Loomkit.LongPressGesture", false},
      {"SwipeGesture", "Loomkit.SwipeGesture", false},
      {"GLoader3D", "Loomkit.GLoader3D", false},
      {"NTexture", "Loomkit.NTexture", true},
      {"TextField", "Loomkit.TextField", true},
      {"UIPanel", "Loomkit.UIPanel", true},
      {"FillType", "Loomkit.FillType", false},
      {"Shape", "Loomkit.Shape", true},
      {"AnimOrientation", "Loomkit.AnimOrientation", true},
      {"AnimUnitType", "Loomkit.AnimUnitType", true},
      {"PixelHitTestMgr", "Loomkit.PixelHitTestMgr", true},
      {"UIConfig", "Loomkit.UIConfig", true},
  };
  for (const auto& row : toolkit) {
    // `typeCount` is left out and so stays 1. The array goes away with this function, but the
    // views copied into the row point at string literals, which do not.
    entries.push_back({row.name, row.fullName, {}, row.provided ? kProvided : kAbsent});
  }

  // Engine, package and class-library rows. `engine.ParticleSystem` and `engine.Application` occur
  // twice, and the later row is the one whose list holds. The camera render request occurs twice
  // as well, but neither row has a name, so both are passed over and merely counted.
  const std::vector<Entry> platform{
      // Engine object model.
      Platform("engine object", "engine.Object", kProvided),
      Platform("scene object", "engine.GameObject", kProvided),
      Platform("component", "engine.Component", kProvided),
      Platform("behaviour", "engine.Behaviour", kProvided),
      Missing("component base with life-cycle callbacks"),
      Platform("transform", "engine.Transform", kProvided),
      Missing("rect transform"),
      Missing("data asset base"),
      Missing("scene"),
      // Engine values and maths.
      Platform("2-vector", "engine.Vector2", kProvided),
      Platform("3-vector", "engine.Vector3", kProvided),
      Platform("4-vector", "engine.Vector4", kProvided),
      Platform("quaternion", "engine.Quaternion", kProvided),
      Platform("colour", "engine.Color", kProvided),
      Missing("32-bit colour"),
      Platform("rect", "engine.Rect", kProvided),
      Platform("bounds", "engine.Bounds", kProvided),
      Platform("ray", "engine.Ray", kProvided),
      Missing("2D ray"),
      Platform("keyframe", "engine.Keyframe", kProvided),
      Missing("layer mask"),
      Missing("maths functions"),
      // Engine services.
      Platform("time", "engine.Time", kProvided),
      Platform("screen", "engine.Screen", kProvided),
      Platform("input", "engine.Input", kProvided, kExceptNothing),
      Platform("application (first addition, replaced by the later one)", "engine.Application",
               kProvided),
      Platform("engine log", "engine.Debug", kProvided),
      Platform("built-in resources by path", "engine.Resources", kProvided),
      Platform("text asset", "engine.TextAsset", kProvided),
      Platform("web request", "engine.WebRequest", kProvided),
      // Engine rendering.
      Platform("renderer", "engine.Renderer", kProvided),
      Platform("mesh renderer", "engine.MeshRenderer", kProvided, kExceptNothing),
      Missing("skinned mesh renderer"),
      Missing("sprite renderer"),
      Missing("text mesh"),
      Platform("material", "engine.Material", kProvided),
      Platform("material property block", "engine.MaterialPropertyBlock", kProvided),
      Platform("shader", "engine.Shader", kProvided),
      Platform("sprite", "engine.Sprite", kProvided),
      Platform("2D texture", "engine.Texture2D", kProvided),
      Platform("sorting group", "engine.SortingGroup", kProvided),
      Missing("comparison function"),
      Missing("canvas"),
      Missing("UI image"),
      Missing("maskable graphic"),
      Missing("graphic", kExceptNothing),
      Missing("UI behaviour"),
      // Camera, its nested settings types and the render pipeline's camera data and volumes.
      Platform("camera", "engine.Camera", kProvided),
      Missing("camera gate fit mode"),
      Missing("camera field-of-view axis"),
      Missing("camera gate fit parameters"),
      Missing("camera stereoscopic eye"),
      Missing("camera mono-or-stereo eye"),
      Missing("camera render request mode"),
      Missing("camera render request output space"),
      Missing("camera render request (first addition)"),
      Platform("render pipeline's additional camera data", "render.AdditionalCameraData",
               kProvided),
      Platform("volume", "render.Volume", kProvided),
      Platform("volume profile", "render.VolumeProfile", kProvided),
      // Animation.
      Platform("animator", "engine.Animator", kProvided),
      Missing("animator override controller"),
      Platform("animation clip", "engine.AnimationClip", kProvided),
      Platform("animation curve", "engine.AnimationCurve", kProvided),
      // Particles.
      Platform("particle system (first addition)", "engine.ParticleSystem", kProvided),
      Missing("particle emission module"),
      Missing("particle stop action"),
      // Physics colliders.
      Platform("collider", "engine.Collider", kProvided),
      Platform("box collider", "engine.BoxCollider", kProvided),
      Platform("2D box collider", "engine.BoxCollider2D", kProvided),
      // Audio.
      Missing("audio source", kExceptNothing),
      // The animation sequencer.
      Platform("sequencer director", "sequencer.Director", kProvided),
      Platform("sequence asset", "sequencer.SequenceAsset", kProvided),
      Platform("base of the sequencer's clip assets", "sequencer.ClipAsset", kProvided),
      Platform("sequencer signal asset", "sequencer.SignalAsset", kProvided),
      // Platform packages that are not on this machine.
      MissingPackage("tweening package: tweens, settings enums, sequences, callbacks, "
                     "extension classes and six typed tweeners",
                     30),
      Missing("skeletal animation runtime: skeleton animation"),
      Missing("skeletal animation runtime: skeleton renderer", kExceptNothing),
      Missing("skeletal animation runtime: skeleton extensions"),
      MissingPackage("analytics SDK's API class", 1),
      Platform("crash-reporting SDK's agent", "crash_report.CrashReportAgent", kAbsent),
      // The class library.
      Missing("class library object"),
      Missing("list of int"),
      Missing("list of unsigned int"),
      Missing("list of float"),
      Missing("list of double"),
      Missing("list of scene objects"),
      Missing("garbage collector"),
      // Added again: these later lists are the ones that count.
      Platform("particle system", "engine.ParticleSystem", kProvided),
      Missing("camera render request"),
      Platform("application", "engine.Application", kProvided),
  };
  entries.insert(entries.end(), platform.begin(), platform.end());
  return entries;
}

// The last list of each named type, in order of first addition.
std::vector<const Entry*> DistinctNamedEntries() {
  // Pointers into the shared table, not copies of rows; they stay valid because the table is built
  // once and not changed afterwards.
  std::vector<const Entry*> distinct;
  // `entry` has to be a reference: its address is stored below, and the address of a loop copy
  // would be dead after the step.
  for (const Entry& entry : ScriptBindingConfig::LuaCallHostDict()) {
    // All unnamed rows share the empty name. Without this skip they would be taken for one type
    // and leave a nameless entry in the result.
    if (entry.fullName.empty()) continue;
    const auto same = std::find_if(distinct.begin(), distinct.end(), [&entry](const Entry* seen) {
      return seen->fullName == entry.fullName;
    });
    // A new name takes the next place. A known name keeps its place but gets the later row:
    // `engine.Application` stays among the engine services.
    if (same == distinct.end()) {
      distinct.push_back(&entry);
    } else {
      *same = &entry;
    }
  }
  return distinct;
}

// Matches an accessor's name as its property's.
std::string_view MemberName(std::string_view name) {
  // `get_Version` and `set_Version` are both judged as `Version`, so one name in a list covers a
  // property and its accessors. `getDependentABByKey` has no underscore after "get" and stays
  // whole. The result is a view into the caller's string.
  if (name.starts_with("get_") || name.starts_with("set_")) name.remove_prefix(4);
  return name;
}

}  // namespace

// The rows are built at the first call and then shared. `DistinctNamedEntries` hands out pointers
// into this vector, so it must stay unchanged for the rest of the run.
const std::vector<Entry>& ScriptBindingConfig::LuaCallHostDict() {
  static const std::vector<Entry> entries = BuildEntries();
  return entries;
}

// Takes the names of all named rows whatever their availability, so types that are not provided or
// not visible are in the result too. Each name is copied out of its view into a string the caller
// owns.
std::vector<std::string> ScriptBindingConfig::LuaCallHost() {
  std::vector<std::string> names;
  for (const Entry* entry : DistinctNamedEntries()) names.emplace_back(entry->fullName);
  return names;
}

// 44 names, a number the tests check, so an addition here has to change that count as well.
const std::vector<std::string>& ScriptBindingConfig::HostCallLua() {
  static const std::vector<std::string> delegates{
      "ActionBool",
      "ActionInt",
      "ActionUint",
      "ActionFloat",
      "ActionDouble",
      "ActionString",
      "ActionObject",
      "ActionGameObject",
      "ActionTable",
      "ActionIntString",
      "ActionIntStringString",
      "ActionIntIntString",
      "ActionBoolString",
      "ActionIntInt",
      "ActionVector2",
      "ActionVector3",
      "ActionVector4",
      "ActionVector2Int",
      "ActionVector3Int",
      "ActionVector3Bool",
      "ActionVector3BoolInt",
      "SceneLoadedCallback",
      "PrefabLoadedCallback",
      "ComponentLoadedCallback",
      "LuaLog",
      "LuaExceptionCallback",
      "CrashReportBeforeCallback",
      "PreSceneDestroyCallback",
      "LateUpdateCallback",
      "PacketDownloadCallback",
      "PacketStateChangeCallback",
      "SignalReceiveCallback",
      "EffectCreateCallback",
      "AddParticleCallback",
      "CameraRecoverFunc",
      "ActionHttpData",
      "PbGenerateFinishCallback",
      "PbGenerateCallback",
      "CustomDispatcher",
      "SocketStatusChange",
      "AssetDownloadManager.DownloadCallback",
      "AnimatorEventListener.AnimationEventCallback",
      "Common.CellBindFunctaion",
      "Fire.FireEventDelegate",
  };
  return delegates;
}

// `Apply` and `BlackListGen` walk the table alone, so a type named here gets no member policy from
// them and no hidden rows.
const std::vector<std::string>& ScriptBindingConfig::VisibleUnlisted() {
  static const std::vector<std::string> types{"TimelineUtil"};
  return types;
}

// Turns the policies into explicit rows. For `AssetManager`, whose list hides `Initialize` and
// `Reset`, it gives one row per overload of the two: [type, "Initialize", its parameter type] and
// [type, "Reset"]. Rows follow the order of the table, with a type's properties ahead of its
// methods.
std::vector<std::vector<std::string>> ScriptBindingConfig::BlackListGen(
    const reflect::Registry& registry) {
  std::vector<std::vector<std::string>> hidden;
  for (const Entry* entry : DistinctNamedEntries()) {
    // An empty list hides nothing, so there is nothing to work out. This also passes over the
    // `NotVisible` loader table: it has no list, and its members are held back by `Apply` instead.
    if (entry->members.empty()) continue;
    const reflect::Type* type = registry.Find(entry->fullName);
    // A listed name need not be registered, for instance when its row is not provided or
    // `RegisterScriptTypes` has not run on this registry. Such a type adds no rows.
    if (type == nullptr) continue;
    const lua::MemberPolicy policy = lua::MemberPolicy::FromList(entry->members);
    for (const reflect::Property& property : type->properties()) {
      if (policy.Shows(MemberName(property.name))) continue;
      hidden.push_back({type->FullName(), property.name});
    }
    for (const reflect::Method& method : type->methods()) {
      if (policy.Shows(MemberName(method.name))) continue;
      // One decision holds for the whole method name, since lists do not tell overloads apart. The
      // rows do: an overload with two parameters yields four strings, one without parameters
      // yields two.
      for (const reflect::Overload& overload : method.overloads) {
        std::vector<std::string> row{type->FullName(), method.name};
        for (const reflect::Parameter& parameter : overload.parameters) {
          row.push_back(parameter.Describe(registry));
        }
        hidden.push_back(std::move(row));
      }
    }
  }
  return hidden;
}

// Fixed rows in the same layout as the generated ones: type, member, then parameter types where
// one overload is meant, as in "create subdirectory" with "text" and "directory security". Neither
// `Apply` nor `BlackListGen` reads them. The tests check their count of 21.
const std::vector<std::vector<std::string>>& ScriptBindingConfig::BlackList() {
  static const std::vector<std::vector<std::string>> rows{
      {"class library XML node list", "indexer"},
      {"engine obsolete web download", "movie"},
      {"engine obsolete web download", "movie texture"},
      {"engine obsolete web download", "movie texture getter"},
      {"engine 2D texture", "alpha-is-transparency"},
      {"engine security", "chain-of-trust value"},
      {"engine canvas renderer", "rebuild-request event"},
      {"engine light", "area size"},
      {"engine light", "lightmap bake type"},
      // A member name without an owner: it matches nothing.
      {"", "PerformOverrideClipListCleanup"},
      {"engine application", "external script evaluation"},
      {"engine scene object", "network view"},
      {"engine component", "network view"},
      {"class library file information", "get access control", "access control sections"},
      {"class library file information", "set access control", "file security"},
      {"class library directory information", "get access control", "access control sections"},
      {"class library directory information", "set access control", "directory security"},
      {"class library directory information", "create subdirectory", "text", "directory security"},
      {"class library directory information", "create", "directory security"},
      {"engine component base with life-cycle callbacks", "run-in-edit-mode"},
      {"engine sprite", "is-using-placeholder"},
  };
  return rows;
}

// Sets one policy per distinct named type, so a repeated type is set once, with its last list.
// Rows that are not provided get a policy as well.
void ScriptBindingConfig::Apply(lua::LuaEnv& env) {
  for (const Entry* entry : DistinctNamedEntries()) {
    // `NotVisible` needs its own branch: the loader table has an empty list, and `FromList` would
    // read that as show everything. `Only({})` allows no name at all.
    if (entry->availability == Availability::NotVisible) {
      env.SetMemberPolicy(std::string(entry->fullName), lua::MemberPolicy::Only({}));
      continue;
    }
    env.SetMemberPolicy(std::string(entry->fullName), lua::MemberPolicy::FromList(entry->members));
  }
}

void ScriptBindingConfig::RegisterScriptTypes(reflect::Registry& registry) {
  // Registries are told apart by address, and the set lasts for the whole run.
  static std::set<const reflect::Registry*> registered;
  // `insert` reports false for a registry seen before, and the call ends there. The mark is made
  // before the registrations, so a call from within one of them would return at once too.
  if (!registered.insert(&registry).second) return;
  engine::RegisterEngineTypes(registry);
  engine::RegisterAssetTypes(registry);
  engine::RegisterServiceTypes(registry);
  sequencer::RegisterSequencerTypes(registry);
  RegisterPostfxTypes(registry);
  RegisterCoreTypes(registry);
  RegisterAssetScriptTypes(registry);
  RegisterLauncherTypes(registry);
  RegisterNativeBridgeTypes(registry);
  RegisterNetScriptTypes(registry);
  RegisterDownloadScriptTypes(registry);
  RegisterPacketScriptTypes(registry);
  RegisterContentUpdateTypes(registry);
  RegisterCfgScriptTypes(registry);
  RegisterDiagnosticsScriptTypes(registry);
  CorvelFramework::RegisterSdkTypes(registry);
  Loomkit::RegisterLoomkitTypes(registry);
  RegisterUiScriptTypes(registry);
  Vexel::RegisterVexelTypes(registry);
}

}  // namespace Mox::Dravel

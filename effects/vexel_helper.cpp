/*
 * Starts effects on UI objects, from a name to a playing sequence. AddEffect reads the effect's
 * description and hands it to AddTimeline, which puts a director and a VexelBehaviour on the
 * object, writes the start values and requests the sequence asset. When the asset arrives, a
 * callback initialises the unit, lets the track handles create their parts and plays the result;
 * AddSubTimeline does the same for nested effects but leaves playing to the parent. The list
 * behind Units owns the units, while components and load callbacks hold weak references, and
 * CheckUnit drops units whose component is gone.
 */
#include "effects/vexel_helper.h"

#include <optional>
#include <set>
#include <stdexcept>

#include "assets/asset_manager.h"
#include "content_update/asset_packet_manager.h"
#include "effects/curve_track_handles.h"
#include "effects/effect_callback.h"
#include "effects/effect_keys.h"
#include "effects/g_object_ref.h"
#include "effects/object_track_handles.h"
#include "effects/particle_track_handles.h"
#include "effects/playable_control_track_handle.h"
#include "effects/vexel_behaviour.h"
#include "effects/vexel_unit.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_table.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "ui/toolkit/g_object.h"

namespace Vexel {
namespace {

using Mox::Dravel::AssetManager;
using Mox::Dravel::EffectCreateCallback;
using Mox::Dravel::SignalReceiveCallback;

// A switch of the script options; false when absent or when the table's state has closed.
bool Switch(const lua::LuaTable& tb, std::string_view key) {
  // Checked first, so that a table outliving its Lua state is not read.
  if (!tb.IsOpen()) return false;
  const reflect::Value value = tb.RawGet(key);
  if (value.IsNil()) return false;
  // Follows Lua's idea of truth: a value that is not a boolean, even 0 or an empty string, turns
  // the switch on, and false turns it off.
  const bool* flag = value.GetIf<bool>();
  return flag == nullptr || *flag;
}

engine::GameObject* EffectObjectOf(Loomkit::GObject* gObject) {
  if (gObject == nullptr) return nullptr;
  Loomkit::DisplayObject* display = gObject->displayObject();
  return display != nullptr ? display->gameObject() : nullptr;
}

// The name without its first "Container": with the character after it ("a/Container/b" gives
// "a/b"), or, ending the name, with the "/" before it ("panel/Container" gives "panel").
std::optional<std::string> WithoutContainer(const std::string& name) {
  constexpr std::string_view kContainer = "Container";
  const std::size_t at = name.find(kContainer);
  if (at == std::string::npos) return std::nullopt;
  std::string cut = name;
  // In "a/Container/b" the word starts at 2 and has 9 characters, so 10 are erased from there,
  // taking the slash along. "panel/Container" has nothing after the word, so the cut starts at the
  // slash at 5. A bare "Container" leaves an empty string, which Below turns down.
  if (at + kContainer.size() < name.size()) {
    cut.erase(at, kContainer.size() + 1);
  } else {
    cut.erase(at > 0 && name[at - 1] == '/' ? at - 1 : at);
  }
  return cut;
}

engine::GameObject* Below(engine::Transform* parent, const std::string& path) {
  // An empty path is refused here, so a name that was cut down to nothing does not reach Find.
  if (parent == nullptr || path.empty()) return nullptr;
  engine::Transform* found = parent->Find(path);
  return found != nullptr ? found->gameObject() : nullptr;
}

void WriteStart(Loomkit::GObject& ui, const TrackInfoStruct& entry) {
  const engine::Vector3& s = entry.start;
  switch (entry.timelineTrackType) {
    case TimelineTrackType::alpha:
      // The authored alpha is relative to the object's own: a start of 0.5 on an object with
      // originAlpha 0.8 gives 0.4.
      ui.SetAlpha(s.x * ui.originAlpha);
      break;
    case TimelineTrackType::size:
      ui.SetSize(s.x, s.y);
      break;
    case TimelineTrackType::skew:
      ui.SetSkew(engine::Vector2{s.x, s.y});
      break;
    case TimelineTrackType::position:
      // The authored position is shifted by the object's relation offset: a start x of 10 with an
      // offset of 5 is written as 15.
      ui.SetXY(s.x + ui.relationOffset.x, s.y + ui.relationOffset.y);
      break;
    case TimelineTrackType::scale:
      ui.SetScale(s.x, s.y);
      break;
    case TimelineTrackType::rotation:
      // The z part is the plain rotation; x and y have setters of their own.
      ui.SetRotation(s.z);
      ui.SetRotationX(s.x);
      ui.SetRotationY(s.y);
      break;
    default:
      break;
  }
}

// Whether `parentUnit` or one of its parents plays `timelineName` on `go`.
bool ChainPlays(VexelUnit* parentUnit, const engine::GameObject* go,
                const std::string& timelineName) {
  // Remembers the visited units, so a loop among the parent links ends the walk instead of running
  // forever.
  std::set<const VexelUnit*> seen;
  for (VexelUnit* unit = parentUnit; unit != nullptr && seen.insert(unit).second;
       unit = unit->parentUnit()) {
    // Object and timeline must both match: the same timeline nested on a different object is
    // allowed, and so is another timeline on the same object.
    if (unit->owner.get() == go && unit->name == timelineName) return true;
  }
  return false;
}

void InitSubObjectStateOnce(const EffectStruct& effectStruct, engine::GameObject* go,
                            const std::string& effectName, std::set<const VexelUnit*>& walked) {
  if (!engine::Alive(go)) return;
  // Written before the walked check, so an object reached twice gets its start values again, but
  // its nested effects are not entered a second time. The parent's values come before those of its
  // nested effects.
  VexelHelper::InitGObjectStartState(effectStruct, go, effectName);
  auto* component = go->GetComponent<VexelBehaviour>();
  VexelUnit* unit = component != nullptr ? component->vexelUnit() : nullptr;
  if (unit == nullptr || !walked.insert(unit).second) return;
  // The records may change while their start values are written: walk a copy.
  const std::vector<SubEffectInfo> infos = unit->GetAllSubEffectInfos();
  for (const SubEffectInfo& info : infos) {
    InitSubObjectStateOnce(info.effectStruct, info.go.get(), info.effectName, walked);
  }
}

// A start given up: the director holds the asset already, and must not start it by itself.
void Abandon(const std::string& effectName, const EffectStruct& effectStruct,
             sequencer::Director* director, const std::exception& error) {
  director->SetPlayOnAwake(false);
  engine::Debug::LogError(engine::Format(VexelHelper::kAbandonedLog, effectName,
                                         effectStruct.timelineName, error.what()));
}

// Binds and plays a root unit once its sequence asset is at hand (null after a failed load).
void LoadPlayableAssetCallBack(const std::string& effectName, VexelUnit* unit,
                               sequencer::Director* director, sequencer::SequenceAsset* asset,
                               VexelBehaviour* component, const EffectStruct& effectStruct,
                               const EffectCreateCallback& luaCallBack,
                               const SignalReceiveCallback& signalReceiveCallback,
                               const lua::LuaTable& tb) {
  // An exception from Init or from a track handle ends this start with a log entry. The create
  // callback and Play are then not reached, and the exception does not travel on into the asset
  // manager that called back.
  try {
    unit->Init(effectStruct.timelineName, director, asset, effectStruct.mode, tb);
    // The unit is passed as its own root and without a parent, which marks it as the top of its
    // chain.
    VexelHelper::CreateTrackAsset(effectName, unit, unit, director->gameObject(), component,
                                  effectStruct, signalReceiveCallback, nullptr);
  } catch (const std::exception& error) {
    Abandon(effectName, effectStruct, director, error);
    return;
  }
  unit->SetPlayOnAwake(false);
  // Called once the tracks exist but before Play, so the script can still adjust the unit ahead of
  // the first frame.
  if (luaCallBack) CallEffectCallback("create callback", [&] { luaCallBack(unit); });
  unit->Play();
}

// Builds a nested unit once its sequence asset is at hand; the parent's track plays it.
void LoadPlayableAssetCallBack(const std::string& effectName, VexelUnit* unit,
                               sequencer::Director* director, sequencer::SequenceAsset* asset,
                               VexelBehaviour* component, const EffectStruct& effectStruct,
                               VexelUnit* parentUnit) {
  try {
    unit->Init(effectStruct.timelineName, director, asset, effectStruct.mode, {});
    // A nested unit is also its own root here; the parent is passed separately. It gets no signal
    // callback and no script options.
    VexelHelper::CreateTrackAsset(effectName, unit, unit, director->gameObject(), component,
                                  effectStruct, nullptr, parentUnit);
  } catch (const std::exception& error) {
    Abandon(effectName, effectStruct, director, error);
    return;
  }
  unit->SetPlayOnAwake(false);
}

void AddDescribedEffect(const std::string& effectName, const std::string& key,
                        engine::TextAsset* textAsset, const engine::Ref<engine::GameObject>& go,
                        const EffectCreateCallback& luaCallBack,
                        const SignalReceiveCallback& signalReceiveCallback,
                        const lua::LuaTable& tb) {
  if (textAsset == nullptr) return;
  EffectStructReading description = ReadEffectStruct(textAsset->text());
  if (!description.effect) {
    // The description is read before the object is looked at, so an unreadable one is reported
    // even when the object has gone. Without an effect name the message uses the text asset's name
    // instead of the key.
    engine::Debug::LogError(engine::Format(VexelHelper::kUnreadableLog,
                                           effectName.empty() ? textAsset->name() : key,
                                           description.error));
    return;
  }
  engine::GameObject* object = go.get();
  // The object is held by a Ref and resolved this late because it may have been destroyed since
  // the call began.
  if (object == nullptr) return;
  VexelHelper::AddTimeline(effectName, object, description.effect->timelineName,
                           *description.effect, luaCallBack, signalReceiveCallback, tb, nullptr);
}

}  // namespace

std::vector<std::shared_ptr<VexelUnit>>& VexelHelper::Units() {
  // Built at first use and shared by the whole program. An entry here is what keeps a unit alive
  // between frames.
  static std::vector<std::shared_ptr<VexelUnit>> units;
  return units;
}

const std::map<TimelineTrackType, std::unique_ptr<HandleBase>>& VexelHelper::trackHandleDict() {
  // Made once and then only read, so the handles are shared by the units. CreateTrackAsset skips a
  // type that has no entry here, so a new track type needs a line in this table.
  static const std::map<TimelineTrackType, std::unique_ptr<HandleBase>> handles = [] {
    using K = TimelineTrackType;
    std::map<K, std::unique_ptr<HandleBase>> made;
    made.emplace(K::activation, std::make_unique<ActivationTrackHandle>());
    made.emplace(K::alpha, std::make_unique<AlphaTrackHandle>());
    made.emplace(K::animation, std::make_unique<AnimationTrackHandle>());
    made.emplace(K::audio, std::make_unique<AudioTrackHandle>());
    made.emplace(K::color, std::make_unique<ColorTrackHandle>());
    made.emplace(K::moveToDest, std::make_unique<MoveToDestHandle>());
    made.emplace(K::particle, std::make_unique<ParticleTrackHandle>());
    made.emplace(K::playableControl, std::make_unique<PlayableControlTrackHandle>());
    made.emplace(K::position, std::make_unique<PositionTrackHandle>());
    made.emplace(K::refEffect, std::make_unique<RefEffectTrackHandle>());
    made.emplace(K::rotation, std::make_unique<RotationTrackHandle>());
    made.emplace(K::scale, std::make_unique<ScaleTrackHandle>());
    made.emplace(K::signal, std::make_unique<SignalHandle>());
    made.emplace(K::size, std::make_unique<SizeTrackHandle>());
    made.emplace(K::skew, std::make_unique<SkewTrackHandle>());
    return made;
  }();
  return handles;
}

void VexelHelper::AddEffect(const std::string& effectName, Loomkit::GObject* gObject,
                            const EffectCreateCallback& luaCallBack,
                            const SignalReceiveCallback& signalReceiveCallback,
                            const lua::LuaTable& tb, engine::TextAsset* textAsset,
                            sequencer::SequenceAsset* /*playableAsset*/) {
  const engine::Ref<engine::GameObject> go = EffectObjectOf(gObject);
  const std::optional<std::string> key = EffectKeys::Description(effectName);
  // The key is derived from the effect name, and a name without an underscore yields none. That
  // counts as an error of the caller, so it throws instead of logging.
  if (!key) {
    throw std::invalid_argument("VexelHelper.AddEffect: the effect name " + effectName +
                                " has no \"_\"");
  }
  Mox::Dravel::AssetPacketManager& packets = Mox::Dravel::AssetPacketManager::Instance();
  if (packets.hasResDownloaded(*key)) {
    // A text asset brought by the caller is used as it is; nothing is loaded, so there is no
    // reference to release either.
    if (textAsset != nullptr) {
      AddDescribedEffect(effectName, *key, textAsset, go, luaCallBack, signalReceiveCallback, tb);
      return;
    }
    AssetManager& assets = AssetManager::Instance();
    AddDescribedEffect(effectName, *key, assets.LoadAssetSync<engine::TextAsset>(*key), go,
                       luaCallBack, signalReceiveCallback, tb);
    // Gives back the one reference taken by the load. By now the description has been parsed into
    // values of its own, so the text is no longer needed.
    assets.ReleaseAsset(*key, 1);
    return;
  }
  // The download gets no callback, so this start is not repeated when it finishes; the effect has
  // to be added again.
  if (packets.autoDownloadEffect) packets.downloadRes(*key, nullptr);
  engine::Debug::Log(kNotDownloadedLog + *key);
  // Nothing will play, so the "final" signal is sent at once; a script waiting for the end of the
  // effect would otherwise wait forever.
  if (signalReceiveCallback) {
    CallEffectCallback("signal callback", [&] { signalReceiveCallback("final", nullptr); });
  }
}

VexelUnit* VexelHelper::AddTimeline(const std::string& effectName, engine::GameObject* go,
                                    const std::string& timelineName,
                                    const EffectStruct& effectStruct,
                                    const EffectCreateCallback& luaCallBack,
                                    const SignalReceiveCallback& signalReceiveCallback,
                                    const lua::LuaTable& tb,
                                    sequencer::SequenceAsset* /*playableAsset*/) {
  // The director is added before the VexelBehaviour, the order in which that component is meant to
  // sit on the object.
  auto* director = go->GetOrAddComponent<sequencer::Director>();
  const bool shareMaterialBool = Switch(tb, "shareMaterialBool");
  const bool skipDestCheck = Switch(tb, "skipDestCheck");
  VexelBehaviour* component = VexelBehaviour::AddBehaviour(go);
  // The switches are set after AddBehaviour, since that call still checks the former effect's
  // entries and has to do so under the former effect's skipDestCheck.
  component->shareMaterialBool = shareMaterialBool;
  component->skipDestCheck = skipDestCheck;
  const std::string folder = GetRealTimeLinePath(effectStruct);
  if (VexelUnit* current = component->vexelUnit()) {
    if (current->name == timelineName) {
      // A unit without a director is returned untouched: its start values are not rewritten, and
      // the create callback of this call is not called.
      if (!current->director) return current;
      // A restart of the same timeline needs no load. This rewrites the start values, nested
      // effects included, and refills the end entries that AddBehaviour has just emptied.
      InitSubObjectState(effectStruct, go, effectName);
      if (luaCallBack) CallEffectCallback("create callback", [&] { luaCallBack(current); });
      current->Play();
      return current;
    }
    current->Destory();
    // Destroying the old unit may take the director and the component with it, so both are fetched
    // again and the switches set once more; the earlier pointers must not be used past this point.
    director = go->GetOrAddComponent<sequencer::Director>();
    component = VexelBehaviour::AddBehaviour(go);
    component->shareMaterialBool = shareMaterialBool;
    component->skipDestCheck = skipDestCheck;
  }
  VexelUnit* unit = GetUnit();
  unit->SetEffectName(effectName);
  // The name is set before the request, because the load callback compares it to see whether the
  // unit still stands for this timeline.
  unit->name = timelineName;
  // Has to be set before CheckUnit next runs, which drops units without a component.
  unit->vexelBehavor = component;
  component->initUnit(unit);
  // Done before the asset is there, so the targets already show their start values while the
  // sequence loads.
  InitGObjectStartState(effectStruct, go, effectName);
  const std::string key = folder + timelineName + ".playable";
  unit->SetLoadAssetName(key);
  AssetManager::Instance().LoadAssetAsync<sequencer::SequenceAsset>(
      key, std::function<void(sequencer::SequenceAsset*)>(
               [weak = unit->weak_from_this(), directorRef = engine::Ref(director),
                componentRef = engine::Ref(component), effectName, timelineName, effectStruct,
                luaCallBack, signalReceiveCallback, tb, key](sequencer::SequenceAsset* asset) {
                 std::shared_ptr<VexelUnit> arrived = weak.lock();
                 sequencer::Director* alive = directorRef.get();
                 // A late arrival is ignored when the unit or its director is gone, or when the
                 // unit has been given another timeline since.
                 if (arrived == nullptr || alive == nullptr || arrived->name != timelineName) {
                   return;
                 }
                 LoadPlayableAssetCallBack(effectName, arrived.get(), alive, asset,
                                           componentRef.get(), effectStruct, luaCallBack,
                                           signalReceiveCallback, tb);
                 // The shared_ptr above still holds the unit here, even if the create callback
                 // destroyed it.
                 arrived->assetName = key;
               }));
  // The unit may still be waiting for its sequence, so callers can receive one that is not
  // initialised or playing yet.
  return unit;
}

bool VexelHelper::AddSubTimeline(const std::string& effectName, engine::GameObject* go,
                                 VexelUnit* /*rootUnit*/, VexelUnit* parentUnit,
                                 const EffectStruct& effectStruct,
                                 sequencer::SequenceAsset* playableAsset) {
  const std::string& timelineName = effectStruct.timelineName;
  // Checked before anything is added to the object. If A on an object nests B, and B nests A's
  // timeline on that same object, the second A is refused; building it would nest without end.
  if (ChainPlays(parentUnit, go, timelineName)) {
    engine::Debug::LogError(engine::Format(kNestedCycleLog, effectName, timelineName, go->name()));
    return false;
  }
  auto* director = go->GetOrAddComponent<sequencer::Director>();
  VexelBehaviour* component = VexelBehaviour::AddBehaviour(go);
  if (VexelUnit* current = component->vexelUnit(); current && current->name == timelineName) {
    // The object already has a unit for this timeline, so it is kept and no second one is made.
    return true;
  }
  VexelUnit* unit = GetUnit();
  unit->SetParentUnit(parentUnit);
  unit->SetEffectName(effectName);
  unit->vexelBehavor = component;
  component->initUnit(unit);
  InitGObjectStartState(effectStruct, go, effectName);
  // With the asset at hand the unit is built within this call, and no load name is recorded
  // because no load was requested.
  if (playableAsset != nullptr) {
    LoadPlayableAssetCallBack(effectName, unit, director, playableAsset, component, effectStruct,
                              parentUnit);
    return true;
  }
  const std::string key = GetRealTimeLinePath(effectStruct) + timelineName + ".playable";
  // Recorded at the request, so a unit disposed meanwhile gives the load's reference back.
  unit->SetLoadAssetName(key);
  AssetManager::Instance().LoadAssetAsync<sequencer::SequenceAsset>(
      key, std::function<void(sequencer::SequenceAsset*)>(
               [weak = unit->weak_from_this(), directorRef = engine::Ref(director),
                componentRef = engine::Ref(component),
                parent = parentUnit != nullptr ? parentUnit->weak_from_this()
                                               : std::weak_ptr<VexelUnit>(),
                effectName, effectStruct, key](sequencer::SequenceAsset* asset) {
                 std::shared_ptr<VexelUnit> arrived = weak.lock();
                 sequencer::Director* alive = directorRef.get();
                 // Tests disposed where AddTimeline's callback compares names, since this function
                 // does not give the unit a name itself.
                 if (arrived == nullptr || arrived->disposed || alive == nullptr) return;
                 // The parent may have gone while the asset loaded; the unit is then built with a
                 // null parent.
                 LoadPlayableAssetCallBack(effectName, arrived.get(), alive, asset,
                                           componentRef.get(), effectStruct, parent.lock().get());
                 arrived->assetName = key;
               }));
  return true;
}

VexelUnit* VexelHelper::GetUnit() {
  // It has to be made by make_shared, since initUnit and the load callbacks take weak references
  // from the unit itself. Callers get a plain pointer that is valid as long as the list holds the
  // unit.
  Units().push_back(std::make_shared<VexelUnit>());
  return Units().back().get();
}

void VexelHelper::CheckUnit() {
  // The units are collected first and removed afterwards, because Dispose may change the list
  // while it is being walked. The copies also keep each unit alive until it has been erased.
  std::vector<std::shared_ptr<VexelUnit>> unitToRemove;
  for (const std::shared_ptr<VexelUnit>& unit : Units()) {
    if (!unit->vexelBehavor) unitToRemove.push_back(unit);
  }
  if (unitToRemove.empty()) return;
  for (const std::shared_ptr<VexelUnit>& unit : unitToRemove) {
    // A unit may have been disposed already, for example by its component's OnDestroy, and then
    // just leaves the list.
    if (!unit->disposed) unit->Dispose();
    std::erase(Units(), unit);
  }
}

std::string VexelHelper::GetRealTimeLinePath(const EffectStruct& effectStruct) {
  return EffectKeys::TimeLineFolder(effectStruct.timelineName);
}

void VexelHelper::InitGObjectStartState(const EffectStruct& effectStruct, engine::GameObject* go,
                                        const std::string& effectName) {
  if (!engine::Alive(go)) return;
  auto* component = go->GetComponent<VexelBehaviour>();
  // The former entries are checked and dropped before new start values are written; done later,
  // their end values would overwrite the new starts.
  if (component != nullptr) component->ClearClipGoStructs();
  for (const TrackInfoStruct& entry : effectStruct.trackInfoList) {
    engine::GameObject* target = GetGameObject(go->transform(), entry.gameObjectName, effectName);
    // A name that leads to no object skips just that entry, and the ones after it are still
    // handled.
    if (target == nullptr) continue;
    const GObjectRef ui = LinkedGObject(target);
    // The authored order puts UI targets first: the first one without a UI object ends it.
    if (!ui) return;
    if (component != nullptr) {
      for (const TrackClipStruct& clip : entry.trackClipStructs) {
        // One end entry for each clip, so a track with clips ending at 0.5 and 1 gets two. Later
        // entries are applied after earlier ones, so once both are due the last one added decides.
        component->addClipGoStruct({target, clip.endTime, clip.dest, entry.timelineTrackType});
      }
    }
    WriteStart(*ui.get(), entry);
  }
}

void VexelHelper::InitSubObjectState(const EffectStruct& effectStruct, engine::GameObject* go,
                                     const std::string& effectName) {
  // A fresh set for each call: the guard against repeats covers one walk and does not block the
  // next restart.
  std::set<const VexelUnit*> walked;
  InitSubObjectStateOnce(effectStruct, go, effectName, walked);
}

void VexelHelper::CreateTrackAsset(const std::string& effectName, VexelUnit* unit,
                                   VexelUnit* rootUnit, engine::GameObject* go,
                                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                                   const SignalReceiveCallback& signalReceiveCallback,
                                   VexelUnit* parentUnit) {
  unit->SetRootUnit(rootUnit);
  // A missing parent, or one that is not the root itself, raises the root's depth by one. A unit
  // whose parent is the root leaves it unchanged.
  if (parentUnit == nullptr || parentUnit != rootUnit) rootUnit->SetDepth(rootUnit->depth() + 1);
  const auto& handles = trackHandleDict();
  for (const TrackInfoStruct& entry : effectStruct.trackInfoList) {
    auto handle = handles.find(entry.timelineTrackType);
    if (handle == handles.end()) continue;
    handle->second->CreateAsset(entry, effectName, unit, rootUnit, go, vexelBehaviour, effectStruct,
                                signalReceiveCallback, parentUnit);
  }
}

engine::GameObject* VexelHelper::GetGameObject(engine::Transform* parent,
                                               const std::string& gameObjectName,
                                               const std::string& /*effectName*/) {
  // The search goes from near to far: below the effect object with the full name, then without
  // "Container", then through the scene in the same order. A match under the effect object thus
  // wins over one with the same name elsewhere.
  if (engine::GameObject* found = Below(parent, gameObjectName)) return found;
  const std::optional<std::string> cut = WithoutContainer(gameObjectName);
  if (cut) {
    if (engine::GameObject* found = Below(parent, *cut)) return found;
  }
  if (engine::GameObject* found = FindGameObjectInScene(gameObjectName)) return found;
  return cut ? FindGameObjectInScene(*cut) : nullptr;
}

engine::GameObject* VexelHelper::FindGameObjectInScene(const std::string& gameObjectName) {
  engine::Engine* current = engine::Engine::TryCurrent();
  if (current == nullptr) return nullptr;
  // Goes through the engine's whole object list, so it is the costly last resort. Among objects of
  // the same name the first in the list wins.
  for (engine::Object* object : current->AllObjects()) {
    auto* go = dynamic_cast<engine::GameObject*>(object);
    if (go == nullptr || go->destroyed()) continue;
    const int flags = go->hideFlags();
    // The flags are compared as a whole and not bit by bit, so an object is skipped when they
    // equal one of these two values exactly.
    if (flags == engine::HideFlags::NotEditable || flags == engine::HideFlags::HideAndDontSave) {
      continue;
    }
    // Compares the object's own name and not its path, so "panel/icon" does not find an icon
    // inside a panel here.
    if (go->name() == gameObjectName) return go;
  }
  return nullptr;
}

}  // namespace Vexel

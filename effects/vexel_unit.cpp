/*
 * Controls one effect: a sequencer director playing a sequence asset on an owner object, together
 * with its particles, signals and recorded object states. Init indexes the asset's outputs,
 * markers and clips by name, and later calls such as SetBinding, JumpToMaker and SetMoveAssetData
 * work from those indexes. Playback calls go to the director and then to every name in
 * particleNameList, whose particle systems are searched for under the owner. Destory removes the
 * scene components while the indexes still exist and ends in Dispose, which empties the unit and
 * releases its asset key. The director may be absent, so the accessors have fallbacks.
 */
#include "effects/vexel_unit.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "effects/effect_callback.h"
#include "effects/move_to_control_asset.h"
#include "effects/particle_behaviour.h"
#include "effects/particle_control_asset.h"
#include "effects/vexel_behaviour.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/g_object.h"

namespace Vexel {
namespace {

// A table option as a boolean, as Lua reads truth; none for a missing key or a table whose
// state has closed.
std::optional<bool> Option(const lua::LuaTable& tb, std::string_view key) {
  // A closed table is tested before it is read, so that options from a finished script state count
  // as not given.
  if (!tb.IsOpen()) return std::nullopt;
  const reflect::Value value = tb.RawGet(key);
  if (value.IsNil()) return std::nullopt;
  if (const bool* flag = value.GetIf<bool>()) return *flag;
  // Whatever is neither nil nor a boolean counts as true, so loop = 0 turns looping on, as it
  // would in a Lua condition.
  return true;
}

void ReleaseKey(const std::string& key) {
  Mox::Dravel::AssetManager::Instance().ReleaseAsset(key, 1);
}

// An output without a track gives false, since the cast of a null pointer is null. Callers rely on
// this and use the track without checking it again.
bool IsSignalTrack(const sequencer::Output& output) {
  return dynamic_cast<const sequencer::SignalTrack*>(output.track.get()) != nullptr;
}

// Collects the transforms of the usable objects, in order. Null, disposed or undisplayed entries
// are left out instead of kept as gaps, so a list of three with a disposed second one gives two
// transforms and the third moves to index 1.
std::vector<engine::Ref<engine::Transform>> TransformsOf(
    const std::vector<Loomkit::GObject*>& objects) {
  std::vector<engine::Ref<engine::Transform>> transforms;
  for (Loomkit::GObject* object : objects) {
    if (object == nullptr || object->isDisposed()) continue;
    Loomkit::DisplayObject* display = object->displayObject();
    if (display == nullptr) continue;
    engine::GameObject* go = display->gameObject();
    if (!engine::Alive(go)) continue;
    transforms.emplace_back(go->transform());
  }
  return transforms;
}

}  // namespace

bool VexelUnit::playOnAwake() const {
  sequencer::Director* d = director.get();
  return d != nullptr && d->playOnAwake();
}

// The director is written to just when the value differs, as in SetMode.
void VexelUnit::SetPlayOnAwake(bool value) {
  sequencer::Director* d = director.get();
  if (d != nullptr && d->playOnAwake() != value) d->SetPlayOnAwake(value);
}

// Without a director the result is 0, otherwise the director's enum value as a number.
int VexelUnit::state() const {
  sequencer::Director* d = director.get();
  return d != nullptr ? static_cast<int>(d->state()) : 0;
}

// The hold mode stands in when there is no director.
int VexelUnit::mode() const {
  sequencer::Director* d = director.get();
  return d != nullptr ? d->wrapMode() : sequencer::Director::kWrapHold;
}

void VexelUnit::SetMode(int value) {
  sequencer::Director* d = director.get();
  if (d != nullptr && d->wrapMode() != value) d->SetWrapMode(value);
}

double VexelUnit::time() const {
  sequencer::Director* d = director.get();
  return d != nullptr ? d->time() : 0;
}

void VexelUnit::SetTime(double value) {
  if (sequencer::Director* d = director.get()) d->SetTime(value);
}

// The unit owes one release for the key it holds. Setting "b" after "a" releases "a" first, and
// setting the same key again releases it once too, so a caller needs to have acquired the key once
// for each call.
void VexelUnit::SetLoadAssetName(const std::string& key) {
  if (!_loadAssetName.empty()) ReleaseKey(_loadAssetName);
  _loadAssetName = key;
}

// Parent and root are weak links, so related units do not keep each other alive. Null clears the
// link, and a unit that no shared pointer owns gives an empty one.
void VexelUnit::SetParentUnit(VexelUnit* unit) {
  _parentUnit = unit != nullptr ? unit->weak_from_this() : std::weak_ptr<VexelUnit>();
}

void VexelUnit::SetRootUnit(VexelUnit* unit) {
  _rootUnit = unit != nullptr ? unit->weak_from_this() : std::weak_ptr<VexelUnit>();
}

void VexelUnit::EmptyIndexes() {
  particleNameList.clear();
  effectGoStateList.clear();
  effectGoStateDict.clear();
  bindingsDict.clear();
  markerDict.clear();
  clipDict.clear();
  particleAssetDict.clear();
  subEffectInfos.clear();
  particleSystemDict.clear();
  moveAssetDict.clear();
}

// Attaches the unit to its director and asset and builds the name indexes. The director has to be
// stored before SetMode, which acts through it and does nothing without one. Names are unique by
// different rules: a second output of the same name is an error, a later marker replaces an
// earlier one with the same signal name, and the first clip of a name in a track wins.
void VexelUnit::Init(const std::string& unitName, sequencer::Director* unitDirector,
                     sequencer::SequenceAsset* unitAsset, int unitMode, const lua::LuaTable& tb) {
  owner = unitDirector != nullptr ? unitDirector->gameObject() : nullptr;
  if (unitDirector != nullptr) unitDirector->SetPlayableAsset(unitAsset);
  vexelBehaviour = owner ? owner->GetComponent<VexelBehaviour>() : nullptr;
  name = unitName;
  director = unitDirector;
  asset = unitAsset;
  SetMode(unitMode);
  // Emptying comes before the loop, because outputs left from an earlier Init would be taken for
  // duplicates and throw.
  EmptyIndexes();
  if (unitAsset != nullptr) {
    for (sequencer::Output& output : unitAsset->outputs()) {
      // Bindings are looked up by output name alone, so two equal names could not be told apart.
      if (bindingsDict.contains(output.name)) {
        throw std::invalid_argument("VexelUnit.Init: " + unitAsset->name() +
                                    " has two outputs named " + output.name);
      }
      // The reference points at the stored copy, which the rest of the loop reads.
      auto& stored = bindingsDict.emplace(output.name, output).first->second;
      if (!stored.track) continue;
      for (const sequencer::Marker& marker : stored.track->markers()) {
        // Markers are filed under their signal's name with the time to jump to, so a marker
        // without a signal cannot be a jump target.
        if (marker.signal) markerDict[marker.signal->name()] = MarkerRef{stored.track, marker.time};
      }
      ClipMap& clips = clipDict[output.name];
      for (const sequencer::Clip& clip : stored.track->clips()) {
        // A repeated clip name is skipped before the particle and move assets are filed, so the
        // later clip appears in none of the indexes.
        if (clips.contains(clip.displayName)) continue;
        if (auto particle = std::dynamic_pointer_cast<ParticleControlAsset>(clip.asset)) {
          // A particle asset is filed under the name of its object, not of its clip, and one
          // without a transform is left out of that index.
          if (engine::Transform* root = particle->transform.get()) {
            AddParticleAsset(root->gameObject()->name(), particle);
          }
        } else if (auto move = std::dynamic_pointer_cast<MoveToControlAsset>(clip.asset)) {
          // The key joins track and clip: clip "coins" on output "Move" is found as "Move_coins",
          // which is the name SetMoveAssetData expects.
          AddMoveToAsset(output.name + "_" + clip.displayName, move);
        }
        clips.emplace(clip.displayName, clip.asset);
      }
    }
  }
  // The options come last so that they win over unitMode: loop = false forces the hold mode even
  // if unitMode asked for looping, and a missing option leaves both the mode and isLoop alone.
  if (std::optional<bool> loop = Option(tb, "loop")) {
    isLoop = *loop;
    SetMode(isLoop ? sequencer::Director::kWrapLoop : sequencer::Director::kWrapHold);
  }
  if (std::optional<bool> remove = Option(tb, "remove")) isRemove = *remove;
}

// The director is stopped first, so a call during playback begins a new run. Particles are then
// cleared of whatever the former run left.
void VexelUnit::Play() {
  sequencer::Director* d = director.get();
  if (d == nullptr) return;
  d->Stop();
  d->Play();
  StopAllParticle();
}

// Without a director this returns before it reaches the particles, unlike Pause and Resume, which
// handle them either way.
void VexelUnit::Stop() {
  sequencer::Director* d = director.get();
  if (d == nullptr) return;
  d->Stop();
  StopAllParticle();
}

void VexelUnit::Pause() {
  if (sequencer::Director* d = director.get()) d->Pause();
  PauseAllParticle();
}

void VexelUnit::Resume() {
  if (sequencer::Director* d = director.get()) d->Resume();
  PlayAllParticle();
}

// An unknown track name is ignored, while JumpToMaker throws for an unknown marker.
void VexelUnit::SetBinding(const std::string& trackName, engine::Object* o) {
  auto found = bindingsDict.find(trackName);
  if (found == bindingsDict.end()) return;
  if (sequencer::Director* d = director.get()) d->SetBinding(found->second.track.get(), o);
}

void VexelUnit::JumpToMaker(const std::string& markerName) {
  auto found = markerDict.find(markerName);
  if (found == markerDict.end()) {
    throw std::out_of_range("VexelUnit.JumpToMaker: no marker " + markerName);
  }
  // The marker index holds its track weakly, so a jump is dropped once the track is gone.
  if (found->second.track.expired()) return;
  if (sequencer::Director* d = director.get()) d->SetTime(found->second.time);
}

// Connects the signals on the asset's signal tracks to the given callback. Receiver and callback
// are stored first, even if the receiver is not alive, in which case no reaction is added. Init
// must have run, since the tracks come from bindingsDict.
void VexelUnit::BindSignalReceiver(sequencer::SignalReceiver* receiver,
                                   Mox::Dravel::SignalReceiveCallback receiveCallBack) {
  signalReceiver = receiver;
  signalReceiveCallback = std::move(receiveCallBack);
  if (!engine::Alive(receiver)) return;
  for (const auto& [outputName, output] : bindingsDict) {
    if (!IsSignalTrack(output)) continue;
    for (const sequencer::Marker& marker : output.track->markers()) {
      // The signal is the key of the reaction, so a marker without one cannot be bound. Reactions
      // added before the exception stay on the receiver.
      if (!marker.signal) {
        throw std::invalid_argument("VexelUnit.BindSignalReceiver: a marker of " + outputName +
                                    " emits no signal");
      }
      sequencer::Reaction reaction;
      std::shared_ptr<sequencer::SignalAsset> signal = marker.signal;
      // The listener holds the unit weakly, so the receiver does not keep a dropped unit alive.
      // The locked pointer keeps it alive through the call, even if the callback lets go of the
      // last other reference.
      reaction.AddListener([self = weak_from_this(), signal] {
        std::shared_ptr<VexelUnit> unit = self.lock();
        if (!unit) return;
        // The callback is copied before the call, because disposing of the unit inside it clears
        // the stored one.
        if (Mox::Dravel::SignalReceiveCallback callback = unit->signalReceiveCallback) {
          CallEffectCallback("signal callback", [&] { callback(signal->name(), signal.get()); });
        }
        // The callback hears "final" before the unit goes, and a unit with isRemove unset stays
        // after its last signal.
        if (signal->name() == "final" && unit->isRemove) unit->Destory();
      });
      // Each signal keeps a single reaction. If two markers emit the same signal, the second pass
      // replaces the reaction of the first, so one emission does not call back twice.
      if (receiver->Has(signal.get())) receiver->Remove(signal.get());
      receiver->AddReaction(signal, std::move(reaction));
    }
  }
}

// Takes off the reactions for this asset's signals and leaves the receiver itself and its other
// signals in place. It reads bindingsDict, so it has to run before the indexes are emptied.
void VexelUnit::RemoveSingleReceiver() {
  sequencer::SignalReceiver* receiver = signalReceiver.get();
  if (receiver == nullptr) return;
  for (const auto& [outputName, output] : bindingsDict) {
    if (!IsSignalTrack(output)) continue;
    for (const sequencer::Marker& marker : output.track->markers()) {
      if (marker.signal && receiver->Has(marker.signal.get()))
        receiver->Remove(marker.signal.get());
    }
  }
}

// The list keeps the order of first addition, without empty names or duplicates, so bulk calls
// reach each name once.
void VexelUnit::AddParticleName(const std::string& particleName) {
  if (particleName.empty()) return;
  if (std::find(particleNameList.begin(), particleNameList.end(), particleName) !=
      particleNameList.end()) {
    return;
  }
  particleNameList.push_back(particleName);
}

void VexelUnit::AddParticleGo(const std::string& particleName, engine::GameObject* go) {
  if (!engine::Alive(go)) return;
  AddParticleName(particleName);
  // The first object stored under a name stays, and a later one with the same name is not
  // recorded.
  particleSystemDict.try_emplace(particleName, go);
}

bool VexelUnit::ParticleIsAdd(const std::string& particleName) const {
  return particleSystemDict.contains(particleName);
}

// A stored name answers with its stored object even if that is null. The search under the owner is
// for names that were never stored.
engine::GameObject* VexelUnit::GetParticle(const std::string& particleName) const {
  if (auto found = particleSystemDict.find(particleName); found != particleSystemDict.end()) {
    return found->second.get();
  }
  engine::GameObject* root = owner.get();
  engine::Transform* instance = root ? GetTransform(root->transform(), particleName) : nullptr;
  return instance != nullptr ? instance->gameObject() : nullptr;
}

// Removing an unknown name is an error here, while Destory checks first and calls
// RemoveStoredParticle directly.
void VexelUnit::RemoveParticle(const std::string& particleName) {
  if (!particleSystemDict.contains(particleName)) {
    throw std::out_of_range("VexelUnit.RemoveParticle: no particle " + particleName);
  }
  RemoveStoredParticle(particleName);
}

// Destroys one particle instance along with the helpers on its parent. The name must be in
// particleSystemDict, because at() throws otherwise. If the stored object is null, the instance is
// searched for by name under the owner.
void VexelUnit::RemoveStoredParticle(const std::string& particleName) {
  engine::Transform* instance = nullptr;
  if (engine::GameObject* stored = particleSystemDict.at(particleName).get()) {
    instance = stored->transform();
  } else if (engine::GameObject* root = owner.get()) {
    instance = GetTransform(root->transform(), particleName);
  }
  // Forgotten on every path: a name left stored would make every later copy count as a
  // duplicate.
  std::erase(particleNameList, particleName);
  particleSystemDict.erase(particleName);
  if (instance == nullptr) return;
  engine::Transform* parent = instance->parent();
  ParticleBehaviour* behaviour = nullptr;
  if (parent != nullptr) {
    // The sorting group and the particle behaviour sit on the instance's parent, which itself
    // survives.
    if (auto* group = parent->gameObject()->GetComponent<engine::SortingGroup>()) {
      engine::DestroyImmediate(group);
    }
    behaviour = parent->gameObject()->GetComponent<ParticleBehaviour>();
    if (behaviour != nullptr) {
      // The materials are handed back to the behaviour while the renderers still exist, so this
      // must come before the instance is destroyed.
      for (engine::ParticleSystem* system :
           instance->gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) {
        if (engine::Renderer* renderer = system->renderer()) {
          behaviour->removeMaterial(renderer->sharedMaterial());
        }
      }
    }
  }
  engine::DestroyImmediate(instance->gameObject());
  // The behaviour goes last, after it has given up the materials of this instance.
  if (behaviour != nullptr) engine::DestroyImmediate(behaviour);
}

void VexelUnit::RemoveAllParticle() {
  // A copy is walked, because each removal erases from particleNameList and would invalidate the
  // loop. A listed name without a stored object makes RemoveParticle throw and ends the loop.
  const std::vector<std::string> names = particleNameList;
  for (const std::string& particleName : names) RemoveParticle(particleName);
}

// Searches the active objects under the owner by name and does not consult particleSystemDict. An
// instance that is inactive or outside the owner is therefore not found, and stopping or playing
// it has no effect.
engine::ParticleSystem* VexelUnit::FindParticleSystem(const std::string& particleName) const {
  engine::GameObject* root = owner.get();
  if (root == nullptr) return nullptr;
  engine::Transform* instance = GetTransform(root->transform(), particleName);
  if (instance == nullptr) return nullptr;
  return instance->gameObject()->GetComponentInChildren<engine::ParticleSystem>();
}

void VexelUnit::StopParticle(const std::string& particleName) {
  if (engine::ParticleSystem* system = FindParticleSystem(particleName)) {
    system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  }
}

// Pausing clears the particles as stopping does: they do not freeze.
void VexelUnit::PauseParticle(const std::string& particleName) {
  StopParticle(particleName);
}

void VexelUnit::PlayParticle(const std::string& particleName) {
  if (engine::ParticleSystem* system = FindParticleSystem(particleName)) system->Play(true);
}

void VexelUnit::StopAllParticle() {
  for (const std::string& particleName : particleNameList) StopParticle(particleName);
}

void VexelUnit::PauseAllParticle() {
  for (const std::string& particleName : particleNameList) PauseParticle(particleName);
}

void VexelUnit::PlayAllParticle() {
  for (const std::string& particleName : particleNameList) PlayParticle(particleName);
}

// Moves a particle both in the scene and in its clip asset. The name must be in the asset index
// that Init fills, otherwise this throws.
void VexelUnit::SetParticlePos(const std::string& particleName, const engine::Vector3& pos) {
  auto found = particleAssetDict.find(particleName);
  if (found == particleAssetDict.end()) {
    throw std::out_of_range("VexelUnit.SetParticlePos: no particle asset " + particleName);
  }
  std::shared_ptr<ParticleControlAsset> particle = found->second.lock();
  if (!particle) return;
  if (engine::GameObject* root = owner.get()) {
    if (engine::Transform* instance = GetTransform(root->transform(), particleName)) {
      instance->SetLocalPosition(pos);
    }
  }
  // The asset gets the position even when no active instance was found to move.
  particle->pos = pos;
}

// The first asset for a name is kept. When two clips use an object of the same name,
// SetParticlePos writes to the first clip's asset.
void VexelUnit::AddParticleAsset(const std::string& particleName,
                                 const std::shared_ptr<ParticleControlAsset>& particleAsset) {
  if (particleName.empty()) return;
  particleAssetDict.try_emplace(particleName, particleAsset);
}

void VexelUnit::AddMoveToAsset(const std::string& moveName,
                               const std::shared_ptr<MoveToControlAsset>& moveToControlAsset) {
  if (moveName.empty()) return;
  moveAssetDict.try_emplace(moveName, moveToControlAsset);
}

// Replaces the start and destination lists of a move clip. An unknown name, or an asset that is
// gone, is ignored.
void VexelUnit::SetMoveAssetData(const std::string& moveAssetName,
                                 const std::vector<Loomkit::GObject*>& startObjectList,
                                 const std::vector<Loomkit::GObject*>& destObjectList) {
  auto found = moveAssetDict.find(moveAssetName);
  if (found == moveAssetDict.end()) return;
  std::shared_ptr<MoveToControlAsset> move = found->second.lock();
  if (!move) return;
  move->startPosList = TransformsOf(startObjectList);
  move->destPosList = TransformsOf(destObjectList);
  // The count follows the filtered start list: three start objects with one disposed give a count
  // of 2. The destination list may have another length.
  move->count = static_cast<std::int32_t>(move->startPosList.size());
}

void VexelUnit::AddSubEffectInfo(engine::GameObject* go, const EffectStruct& effectStruct,
                                 const std::string& nestedName) {
  subEffectInfos.push_back(SubEffectInfo{go, effectStruct, nestedName});
}

// Records a state in the list for bulk showing and hiding, and in the map for lookup by object.
// The list refuses an equal state. The map keeps the first state for an object's instance id and
// takes none without an object.
void VexelUnit::AddGoState(const EffectGoState& effectGoState) {
  if (std::find(effectGoStateList.begin(), effectGoStateList.end(), effectGoState) ==
      effectGoStateList.end()) {
    effectGoStateList.push_back(effectGoState);
  }
  const bool mapped = std::any_of(effectGoStateDict.begin(), effectGoStateDict.end(),
                                  [&](const auto& entry) { return entry.second == effectGoState; });
  engine::GameObject* go = effectGoState.go.get();
  if (!mapped && go != nullptr) effectGoStateDict.try_emplace(go->GetInstanceID(), effectGoState);
}

void VexelUnit::RemoveGoState(const EffectGoState& effectGoState) {
  if (auto found = std::find(effectGoStateList.begin(), effectGoStateList.end(), effectGoState);
      found != effectGoStateList.end()) {
    effectGoStateList.erase(found);
  }
  // The map is searched by value, because the state's object may be gone and then has no id to
  // look up. Returning right after the erase avoids using the invalidated iterator.
  for (auto it = effectGoStateDict.begin(); it != effectGoStateDict.end(); ++it) {
    if (it->second == effectGoState) {
      effectGoStateDict.erase(it);
      return;
    }
  }
}

// Puts one object back to its recorded state, and leaves an object without a record alone.
void VexelUnit::SetGoState(engine::GameObject* go) {
  if (!engine::Alive(go)) return;
  auto found = effectGoStateDict.find(go->GetInstanceID());
  if (found != effectGoStateDict.end()) go->SetActive(found->second.isActive);
}

// Restores the recorded states instead of switching everything on: an object recorded as inactive
// stays hidden.
void VexelUnit::ShowEffectGoList() {
  for (const EffectGoState& recorded : effectGoStateList) {
    if (engine::GameObject* go = recorded.go.get()) go->SetActive(recorded.isActive);
  }
}

// The records are left unchanged, which is what lets ShowEffectGoList restore them afterwards.
void VexelUnit::HideEffectGoList() {
  for (const EffectGoState& recorded : effectGoStateList) {
    if (engine::GameObject* go = recorded.go.get()) go->SetActive(false);
  }
}

// Drops records without destroying any object. Outputs, markers and clips remain indexed, so
// SetBinding and JumpToMaker still work afterwards.
void VexelUnit::Clear() {
  effectGoStateList.clear();
  particleNameList.clear();
  particleAssetDict.clear();
  particleSystemDict.clear();
  moveAssetDict.clear();
}

void VexelUnit::Destory() {
  // Names listed but never stored (a listed name without an instance) are passed over here: the
  // tear-down must reach the components below.
  const std::vector<std::string> names = particleNameList;
  // Particles go first, while the owner link and the stored names are still there to find them.
  for (const std::string& particleName : names) {
    if (particleSystemDict.contains(particleName)) RemoveStoredParticle(particleName);
  }
  // The reactions come off while the receiver and bindingsDict both exist, and playback stops
  // while there is still a director.
  RemoveSingleReceiver();
  Stop();
  if (VexelBehaviour* component = vexelBehaviour.get()) {
    // Each link is emptied before its component is destroyed, so code that runs during the
    // destruction no longer finds the component through this unit.
    vexelBehaviour = nullptr;
    engine::DestroyImmediate(component);
  }
  if (sequencer::Director* d = director.get()) {
    director = nullptr;
    engine::DestroyImmediate(d);
  }
  if (sequencer::SignalReceiver* receiver = signalReceiver.get()) {
    signalReceiver = nullptr;
    engine::DestroyImmediate(receiver);
  }
  Dispose();
}

// Empties the unit without destroying scene components, which is the part Destory adds.
void VexelUnit::Dispose() {
  if (disposed) return;
  // The flag is set before the work, so a nested or repeated call returns at once and the asset
  // key is not released twice.
  disposed = true;
  EmptyIndexes();
  _rootUnit.reset();
  _parentUnit.reset();
  // The name list is already empty here, so this stops the director alone, and does nothing when
  // called from Destory, which has cleared it.
  Stop();
  vexelBehaviour = nullptr;
  director = nullptr;
  // One key is released at most: assetName if it is set, otherwise the load name.
  if (!assetName.empty()) {
    ReleaseKey(assetName);
  } else if (!_loadAssetName.empty()) {
    ReleaseKey(_loadAssetName);
  }
  _loadAssetName.clear();
  assetName.clear();
  asset = nullptr;
  name.clear();
  signalReceiveCallback = nullptr;
}

// Depth-first search that tests an object before its children and returns the first match, which
// may be the starting object. An inactive object ends its whole branch: with "spark" under an
// inactive first child and another under an active second one, the second is returned.
engine::Transform* VexelUnit::GetTransform(engine::Transform* check, const std::string& wanted) {
  if (check == nullptr || !check->gameObject()->activeInHierarchy()) return nullptr;
  if (check->gameObject()->name() == wanted) return check;
  for (engine::Transform* child : check->children()) {
    if (engine::Transform* found = GetTransform(child, wanted)) return found;
  }
  return nullptr;
}

}  // namespace Vexel

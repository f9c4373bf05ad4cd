#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/framework_delegates.h"
#include "effects/effect_go_state.h"
#include "effects/sub_effect_info.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/transform.h"
#include "platform/lua/lua_table.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/signal_receiver.h"
#include "platform/sequencer/track.h"

namespace Loomkit {
class GObject;
}  // namespace Loomkit

namespace Vexel {

class MoveToControlAsset;
class ParticleControlAsset;
class VexelBehaviour;

// One effect playing on one effect object: the link to its director, the sequence asset's
// outputs, clips and signal emitters indexed by name, the particle instances its tracks made and
// the nested effects it started. Made and registered by VexelHelper, handed to scripts by the
// create callback. Engine references read as none once their object is gone; clip assets are
// held weakly, as parts of the sequence asset. Main thread only.
class VexelUnit : public std::enable_shared_from_this<VexelUnit> {
 public:
  // An emitter as indexed: it exists while its track does.
  struct MarkerRef {
    std::weak_ptr<const sequencer::Track> track;
    double time = 0;
  };
  using ClipMap = std::map<std::string, std::weak_ptr<sequencer::ClipAsset>>;

  static constexpr const char* kGetClipError =
      "GetClip Error, Track does not contain clip, trackName: {0}, clipName: {1}";

  VexelUnit() = default;
  VexelUnit(const VexelUnit&) = delete;
  VexelUnit& operator=(const VexelUnit&) = delete;

  std::string name;
  Mox::Dravel::SignalReceiveCallback signalReceiveCallback;
  engine::Ref<sequencer::Director> director;
  engine::Ref<sequencer::SequenceAsset> asset;
  std::string assetName;
  engine::Ref<engine::GameObject> owner;
  engine::Ref<VexelBehaviour> vexelBehaviour;
  // The component the unit was made with; the registry sweep drops the unit once it is gone.
  engine::Ref<VexelBehaviour> vexelBehavor;
  engine::Ref<sequencer::SignalReceiver> signalReceiver;
  std::vector<std::string> particleNameList;
  std::vector<EffectGoState> effectGoStateList;
  // By the object's instance id.
  std::map<int, EffectGoState> effectGoStateDict;
  std::map<std::string, sequencer::Output> bindingsDict;
  std::map<std::string, MarkerRef> markerDict;
  std::map<std::string, ClipMap> clipDict;
  std::map<std::string, std::weak_ptr<ParticleControlAsset>> particleAssetDict;
  std::vector<SubEffectInfo> subEffectInfos;
  bool disposed = false;
  std::map<std::string, engine::Ref<engine::GameObject>> particleSystemDict;
  std::map<std::string, std::weak_ptr<MoveToControlAsset>> moveAssetDict;
  bool isRemove = false;
  bool isLoop = false;

  bool playOnAwake() const;
  void SetPlayOnAwake(bool value);
  int state() const;
  int mode() const;
  void SetMode(int value);
  double time() const;
  void SetTime(double value);
  const std::string& loadAssetName() const { return _loadAssetName; }
  // Gives the key stored before back to the asset facade.
  void SetLoadAssetName(const std::string& key);
  const std::string& effectName() const { return _effectName; }
  void SetEffectName(const std::string& value) { _effectName = value; }
  VexelUnit* parentUnit() const { return _parentUnit.lock().get(); }
  void SetParentUnit(VexelUnit* unit);
  VexelUnit* rootUnit() const { return _rootUnit.lock().get(); }
  void SetRootUnit(VexelUnit* unit);
  std::int32_t depth() const { return _depth; }
  void SetDepth(std::int32_t value) { _depth = value; }

  // Attaches and indexes the sequence asset. Throws std::invalid_argument for two outputs of
  // one name; the table is let go on every path.
  void Init(const std::string& name, sequencer::Director* director, sequencer::SequenceAsset* asset,
            int mode, const lua::LuaTable& tb);
  void Play();
  void Stop();
  void Pause();
  void Resume();

  void SetBinding(const std::string& trackName, engine::Object* o);
  // Throws std::out_of_range for an output never indexed.
  template <class T>
  T* GetTrack(const std::string& trackName) const;
  // Logs kGetClipError for an output or clip never indexed.
  template <class T>
  T* GetClip(const std::string& trackName, const std::string& clipName) const;
  // Throws std::out_of_range for a marker never indexed.
  void JumpToMaker(const std::string& markerName);

  // Throws std::invalid_argument at a marker of a signal track that emits nothing.
  void BindSignalReceiver(sequencer::SignalReceiver* receiver,
                          Mox::Dravel::SignalReceiveCallback receiveCallBack);
  void RemoveSingleReceiver();

  void AddParticleName(const std::string& particleName);
  void AddParticleGo(const std::string& particleName, engine::GameObject* go);
  bool ParticleIsAdd(const std::string& particleName) const;
  engine::GameObject* GetParticle(const std::string& particleName) const;
  // Throws std::out_of_range for a name never stored.
  void RemoveParticle(const std::string& particleName);
  void RemoveAllParticle();
  void StopParticle(const std::string& particleName);
  void PauseParticle(const std::string& particleName);
  void PlayParticle(const std::string& particleName);
  void StopAllParticle();
  void PauseAllParticle();
  void PlayAllParticle();
  // Throws std::out_of_range for a particle asset never registered.
  void SetParticlePos(const std::string& particleName, const engine::Vector3& pos);
  void AddParticleAsset(const std::string& particleName,
                        const std::shared_ptr<ParticleControlAsset>& particleAsset);
  void AddMoveToAsset(const std::string& assetName,
                      const std::shared_ptr<MoveToControlAsset>& moveToControlAsset);
  void SetMoveAssetData(const std::string& moveAssetName,
                        const std::vector<Loomkit::GObject*>& startObjectList,
                        const std::vector<Loomkit::GObject*>& destObjectList);

  void AddSubEffectInfo(engine::GameObject* go, const EffectStruct& effectStruct,
                        const std::string& effectName);
  void RemoveAllSubEffectInfos() { subEffectInfos.clear(); }
  std::vector<SubEffectInfo>& GetAllSubEffectInfos() { return subEffectInfos; }

  void AddGoState(const EffectGoState& effectGoState);
  void RemoveGoState(const EffectGoState& effectGoState);
  void SetGoState(engine::GameObject* go);
  void ShowEffectGoList();
  void HideEffectGoList();

  void Clear();
  void Destory();
  void Dispose();

  // The first active transform named `name` in `check`'s hierarchy, `check` first.
  static engine::Transform* GetTransform(engine::Transform* check, const std::string& name);

 private:
  void EmptyIndexes();
  void RemoveStoredParticle(const std::string& particleName);
  // The first active particle system under the named instance, or null.
  engine::ParticleSystem* FindParticleSystem(const std::string& particleName) const;

  std::string _loadAssetName;
  std::weak_ptr<VexelUnit> _rootUnit;
  std::weak_ptr<VexelUnit> _parentUnit;
  std::string _effectName;
  std::int32_t _depth = 0;
};

template <class T>
T* VexelUnit::GetTrack(const std::string& trackName) const {
  auto found = bindingsDict.find(trackName);
  if (found == bindingsDict.end()) {
    throw std::out_of_range("VexelUnit.GetTrack: no track " + trackName);
  }
  return dynamic_cast<T*>(found->second.track.get());
}

template <class T>
T* VexelUnit::GetClip(const std::string& trackName, const std::string& clipName) const {
  if (auto clips = clipDict.find(trackName); clips != clipDict.end()) {
    if (auto clip = clips->second.find(clipName); clip != clips->second.end()) {
      return dynamic_cast<T*>(clip->second.lock().get());
    }
  }
  engine::Debug::LogError(engine::Format(kGetClipError, trackName, clipName));
  return nullptr;
}

}  // namespace Vexel

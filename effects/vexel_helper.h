#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/framework_delegates.h"
#include "effects/effect_struct.h"
#include "effects/handle_base.h"
#include "effects/timeline_track_type.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace engine {
class TextAsset;
}  // namespace engine

namespace lua {
class LuaTable;
}  // namespace lua

namespace Loomkit {
class GObject;
}  // namespace Loomkit

namespace sequencer {
class Director;
class SequenceAsset;
}  // namespace sequencer

namespace Vexel {

class VexelBehaviour;
class VexelUnit;

// The entry point of the effect system: starts effects on UI objects from their descriptions,
// builds nested effects for the nested-effect track, and keeps the registry of every unit,
// swept once per UI root frame step. Main thread only.
class VexelHelper {
 public:
  static constexpr const char* kNotDownloadedLog = "[packet] no VX res:";
  // A description that does not read: its key or name, then why.
  static constexpr const char* kUnreadableLog = "[Vexel] effect description {0} does not read: {1}";
  // A start given up while its sequence asset was indexed or its tracks bound.
  static constexpr const char* kAbandonedLog = "[Vexel] effect {0} ({1}) not started: {2}";
  // A nested effect that would play the sequence of one of its parents on the same object.
  static constexpr const char* kNestedCycleLog =
      "[Vexel] nested effect {0} refused: {1} already plays on {2} among its parents";

  // Starts the effect named `effectName` (or described by `textAsset` when given) on the UI
  // object; `playableAsset` is accepted and not used. Throws std::invalid_argument, before
  // anything happens, for a non-empty name without "_".
  static void AddEffect(const std::string& effectName, Loomkit::GObject* gObject,
                        const Mox::Dravel::EffectCreateCallback& luaCallBack,
                        const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                        const lua::LuaTable& tb, engine::TextAsset* textAsset,
                        sequencer::SequenceAsset* playableAsset);
  // Starts a described effect on the engine object; the unit comes back at once, its sequence
  // asset possibly still loading. `playableAsset` is not used.
  static VexelUnit* AddTimeline(const std::string& effectName, engine::GameObject* go,
                                const std::string& timelineName, const EffectStruct& effectStruct,
                                const Mox::Dravel::EffectCreateCallback& luaCallBack,
                                const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                                const lua::LuaTable& tb, sequencer::SequenceAsset* playableAsset);
  // Builds the unit of a nested effect on `go`, without playing it; `playableAsset` is the
  // nested sequence asset, loaded by key when null. False when refused: the parents of
  // `parentUnit` already play that sequence on `go`.
  static bool AddSubTimeline(const std::string& effectName, engine::GameObject* go,
                             VexelUnit* rootUnit, VexelUnit* parentUnit,
                             const EffectStruct& effectStruct,
                             sequencer::SequenceAsset* playableAsset);

  // A new unit, registered.
  static VexelUnit* GetUnit();
  static const std::vector<std::shared_ptr<VexelUnit>>& unitList() { return Units(); }
  // Disposes and drops every unit whose creation component is gone.
  static void CheckUnit();

  static std::string GetRealTimeLinePath(const EffectStruct& effectStruct);
  static void InitGObjectStartState(const EffectStruct& effectStruct, engine::GameObject* go,
                                    const std::string& effectName);
  // The start values again, for the effect and, through the records on the object's unit,
  // for its nested effects, each unit walked once.
  static void InitSubObjectState(const EffectStruct& effectStruct, engine::GameObject* go,
                                 const std::string& effectName);
  static void CreateTrackAsset(const std::string& effectName, VexelUnit* unit, VexelUnit* rootUnit,
                               engine::GameObject* go, VexelBehaviour* vexelBehaviour,
                               const EffectStruct& effectStruct,
                               const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                               VexelUnit* parentUnit);
  // A track's target: the path below `parent`, then without its "Container" part, then by
  // name among all loaded objects. `effectName` is not used.
  static engine::GameObject* GetGameObject(engine::Transform* parent,
                                           const std::string& gameObjectName,
                                           const std::string& effectName);
  static engine::GameObject* FindGameObjectInScene(const std::string& gameObjectName);

  static const std::map<TimelineTrackType, std::unique_ptr<HandleBase>>& trackHandleDict();

 private:
  static std::vector<std::shared_ptr<VexelUnit>>& Units();
};

}  // namespace Vexel

#pragma once

#include <string>

#include "core/framework_delegates.h"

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
class SequenceAsset;
}  // namespace sequencer

namespace Vexel {

// The entry point of the effect system, through which UI objects start effects. Effects are not
// built yet: a start is logged and nothing plays. Main thread only.
class VexelHelper {
 public:
  static constexpr const char* kNotBuiltLog =
      "[Vexel] effects are not built yet: AddEffect(name={0}, object={1}, create callback={2}, "
      "signal callback={3}, options={4}, description={5}, sequence={6})";

  // Starts the effect named `effectName` (or described by `textAsset` when given) on the UI
  // object; `playableAsset` is accepted and not used.
  static void AddEffect(const std::string& effectName, Loomkit::GObject* gObject,
                        const Mox::Dravel::EffectCreateCallback& luaCallBack,
                        const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                        const lua::LuaTable& tb, engine::TextAsset* textAsset,
                        sequencer::SequenceAsset* playableAsset);
  // The sweep of the units' registry, once per UI root frame step; no unit exists yet.
  static void CheckUnit() {}
};

}  // namespace Vexel

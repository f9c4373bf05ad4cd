#include "effects/vexel_helper.h"

#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_table.h"
#include "platform/sequencer/sequence_asset.h"
#include "ui/toolkit/g_object.h"

namespace Vexel {
namespace {

const char* Given(bool given) {
  return given ? "yes" : "none";
}

}  // namespace

void VexelHelper::AddEffect(const std::string& effectName, Loomkit::GObject* gObject,
                            const Mox::Dravel::EffectCreateCallback& luaCallBack,
                            const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                            const lua::LuaTable& tb, engine::TextAsset* textAsset,
                            sequencer::SequenceAsset* playableAsset) {
  engine::Debug::LogWarning(engine::Format(
      kNotBuiltLog, effectName, gObject ? gObject->name() : std::string("none"),
      Given(static_cast<bool>(luaCallBack)), Given(static_cast<bool>(signalReceiveCallback)),
      Given(static_cast<bool>(tb)), textAsset ? textAsset->name() : std::string("none"),
      playableAsset ? playableAsset->name() : std::string("none")));
}

}  // namespace Vexel

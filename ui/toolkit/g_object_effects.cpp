#include "effects/vexel_helper.h"
#include "platform/lua/lua_table.h"
#include "ui/toolkit/g_object.h"

namespace Loomkit {

void GObject::addEffect(const std::string& effectName, const lua::LuaTable& /*assetManager*/,
                        const Mox::Dravel::EffectCreateCallback& luaCallBack,
                        const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                        const lua::LuaTable& tb) {
  Vexel::VexelHelper::AddEffect(effectName, this, luaCallBack, signalReceiveCallback, tb, nullptr,
                                nullptr);
}

// The effect start loads the sequence its description names, so the given one is not handed on.
void GObject::addEffect(engine::TextAsset* textAsset, sequencer::SequenceAsset* /*playableAsset*/,
                        const lua::LuaTable& /*assetManager*/,
                        const Mox::Dravel::EffectCreateCallback& luaCallBack,
                        const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                        const lua::LuaTable& tb) {
  Vexel::VexelHelper::AddEffect("", this, luaCallBack, signalReceiveCallback, tb, textAsset,
                                nullptr);
}

}  // namespace Loomkit

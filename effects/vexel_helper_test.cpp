#include "effects/vexel_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/sequencer/sequence_asset.h"
#include "ui/toolkit/g_component.h"

namespace Vexel {
namespace {

std::string NotBuilt(const std::string& arguments) {
  return "[Vexel] effects are not built yet: AddEffect(" + arguments + ")";
}

class VexelHelperTest : public ::testing::Test {
 protected:
  VexelHelperTest() {
    button = std::make_shared<Loomkit::GComponent>();
    button->SetName("btn");
    options = lua.NewTable();
    description =
        engine.CreateObject<engine::TextAsset>("fx_hit.json", std::vector<std::uint8_t>{'{', '}'});
    sequence = engine.CreateObject<sequencer::SequenceAsset>(
        "fx_hit.playable", 1.0, std::vector<std::shared_ptr<sequencer::Track>>{});
  }

  engine::LogCapture log;
  engine::Engine engine;
  lua::LuaEnv lua;
  std::shared_ptr<Loomkit::GComponent> button;
  lua::LuaTable options;
  engine::TextAsset* description = nullptr;
  sequencer::SequenceAsset* sequence = nullptr;
  const Mox::Dravel::EffectCreateCallback created = [](VexelUnit*) {};
  const Mox::Dravel::SignalReceiveCallback signalled = [](const std::string&,
                                                          sequencer::SignalAsset*) {};
};

TEST_F(VexelHelperTest, BothEffectFormsOfAnObjectHandOverTheirArguments) {
  button->addEffect("fx_hit", lua.NewTable(), created, signalled, options);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           NotBuilt("name=fx_hit, object=btn, create callback=yes, signal "
                                    "callback=yes, options=yes, description=none, sequence=none")));
  log.Clear();
  button->addEffect(description, sequence, lua.NewTable(), created, nullptr, {});
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           NotBuilt("name=, object=btn, create callback=yes, signal callback=none, "
                                    "options=none, description=fx_hit.json, sequence=none")))
      << "the description goes on, the sequence asset does not";
}

TEST_F(VexelHelperTest, AStartWithEverythingGivenNamesEachArgument) {
  VexelHelper::AddEffect("fx_hit", button.get(), nullptr, signalled, options, description,
                         sequence);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           NotBuilt("name=fx_hit, object=btn, create callback=none, signal "
                                    "callback=yes, options=yes, description=fx_hit.json, "
                                    "sequence=fx_hit.playable")));
  VexelHelper::AddEffect("fx_hit", nullptr, nullptr, nullptr, {}, nullptr, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           NotBuilt("name=fx_hit, object=none, create callback=none, signal "
                                    "callback=none, options=none, description=none, "
                                    "sequence=none")));
}

}  // namespace
}  // namespace Vexel

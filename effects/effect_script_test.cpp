/*
 * Drives an effect from Lua through the whole chain: main script, UI object, effect start, and
 * both callbacks. The script stores what it sees in globals, which the test reads back through the
 * main table. Frames are stepped by hand, first until the unit has been handed over and then until
 * the sequence has signalled its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_test_fixture.h"
#include "launcher/global_lua_env.h"
#include "launcher/lua_exception.h"
#include "platform/reflect/convert.h"

namespace Vexel {
namespace {

using reflect::Value;
using testing::AlphaTrack;
using testing::Description;
using testing::Entry;
using testing::Sequence;
using testing::SignalTrack;

// "main.lua" starts fx_hit on the UI object given to `start`, with both callbacks and the
// option "remove", and reads the unit it is handed through generic access.
constexpr const char* kMain = R"(
function start(panel)
  panel:addEffect("fx_hit", nil, function(unit)
    created = created + 1
    name = host.get(unit, "name")
    effect = host.get(unit, "effectName")
    removes = host.get(unit, "isRemove")
    kind = host.get("Vexel.TimelineTrackType", "alpha")
    host.call(unit, "JumpToMaker", "hit")
    jumped = unit.time
  end, function(signal, asset)
    heard = heard .. signal .. "(" .. host.get(asset, "name") .. ");"
  end, {remove = true})
end
created, heard = 0, ""
)";

// The Lua environment and its exception state are global, so they are reset around each test, with
// the environment destroyed before the final reset.
class EffectScriptTest : public testing::EffectTest {
 protected:
  EffectScriptTest() { Mox::Dravel::LuaException::ResetLuaEnv(); }
  ~EffectScriptTest() override {
    ::GlobalLuaEnv::Instance().Destroy();
    Mox::Dravel::LuaException::ResetLuaEnv();
  }
};

TEST_F(EffectScriptTest, MainStartsAnEffectAndReadsItsUnitByName) {
  Write("main.lua", kMain);
  // The numbers are track kinds: 7 is alpha, driving "icon", and 4 is signal, which names no
  // object.
  WriteEffect("fx_hit", Description("fx_hit_seq", {Entry("fade", "icon", 7), Entry("cue", "", 4)}));
  WriteSequence("fx_hit_seq", Sequence(1, {AlphaTrack("fade", 0, 0.5, 0, 1),
                                           SignalTrack("cue", {{0.25, "hit"}, {0.75, "final"}})}));
  PackAndStart();
  ::GlobalLuaEnv& host = ::GlobalLuaEnv::Instance();
  host.Initialize();
  lua::LuaTable main = host.LoadMain("main.lua");
  ASSERT_TRUE(main);
  const Value start = main.RawGet("start");
  ASSERT_NE(start.GetIf<reflect::Callable>(), nullptr);
  // The span passed below points at this local, so it has to outlive the call.
  const Value argument = reflect::ToValue(panel);
  start(std::span<const Value>(&argument, 1));

  // The unit may arrive some frames after the start; the loop gives it at most five and then lets
  // the check below fail.
  for (int frame = 0; frame < 5 && main.RawGet("created") == Value(0); ++frame) Frame();
  EXPECT_EQ(main.RawGet("created"), Value(1));
  EXPECT_EQ(main.RawGet("name"), Value("fx_hit_seq"));
  EXPECT_EQ(main.RawGet("effect"), Value("fx_hit"));
  EXPECT_EQ(main.RawGet("removes"), Value(true));
  EXPECT_EQ(main.RawGet("kind"), Value(7));
  // The "hit" signal sits at 0.25, and the script reads the time straight after jumping there.
  EXPECT_EQ(main.RawGet("jumped"), Value(0.25));
  engine::Ref<VexelBehaviour> effect = component();
  // Carries playback from 0.25 past the "final" signal at 0.75.
  Frame(8);
  // Exact text, so a signal heard twice, for instance once for the jump and once for playing on,
  // would fail.
  EXPECT_EQ(main.RawGet("heard"), Value("hit(hit);final(final);"));
  EXPECT_FALSE(effect) << "final with remove ended it";
}

}  // namespace
}  // namespace Vexel

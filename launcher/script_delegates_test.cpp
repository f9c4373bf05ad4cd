/*
 * Checks that a plain Lua function can be passed wherever host code expects one of the framework's
 * std::function callback types, and that nil arrives there as an empty one. Each type covered gets
 * a static method on a reflected test type, which calls what it is given and reports whether there
 * was anything to call. The test registers the types, opens a Lua state and runs a script that
 * walks those methods by name. The script's tallies are then compared with the reflected method
 * list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/framework_delegates.h"
#include "effects/vexel_types.h"
#include "effects/vexel_unit.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/reflect/class_builder.h"
#include "platform/reflect/type.h"
#include "platform/sequencer/sequencer_types.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/go_wrapper.h"
#include "ui/toolkit/loomkit_types.h"

namespace Mox::Dravel {
namespace {

// Calls the delegate it is given once, with default arguments, as host code calls back into
// scripts; answers whether there was a delegate to call.
template <class Delegate>
struct Probe;
// Matches std::function alone, so R and A are read off the alias itself; a delegate of another
// kind finds just the undefined primary template and fails to compile.
template <class R, class... A>
struct Probe<std::function<R(A...)>> {
  static bool Invoke(std::function<R(A...)> delegate) {
    if (!delegate) return false;
    // The arguments are value-initialized temporaries with const and reference stripped: an int
    // gets 0, a std::string is empty, a pointer is null. They last until the call returns, and a
    // result is dropped.
    delegate(std::remove_cvref_t<A>{}...);
    return true;
  }
};

struct DelegateProbe {};

// One probe per framework delegate type whose parameter types exist in this build; the others
// arrive with the subsystems that own those types.
void RegisterProbe() {
  // The test reads these names back from the type, so an entry added here is exercised without a
  // change to the script.
  reflect::Class<DelegateProbe>("Test.DelegateProbe")
      .StaticMethod("ActionBool", &Probe<ActionBool>::Invoke)
      .StaticMethod("ActionInt", &Probe<ActionInt>::Invoke)
      .StaticMethod("ActionUint", &Probe<ActionUint>::Invoke)
      .StaticMethod("ActionFloat", &Probe<ActionFloat>::Invoke)
      .StaticMethod("ActionDouble", &Probe<ActionDouble>::Invoke)
      .StaticMethod("ActionString", &Probe<ActionString>::Invoke)
      .StaticMethod("ActionObject", &Probe<ActionObject>::Invoke)
      .StaticMethod("ActionGameObject", &Probe<ActionGameObject>::Invoke)
      .StaticMethod("ActionIntString", &Probe<ActionIntString>::Invoke)
      .StaticMethod("ActionIntStringString", &Probe<ActionIntStringString>::Invoke)
      .StaticMethod("ActionIntIntString", &Probe<ActionIntIntString>::Invoke)
      .StaticMethod("ActionBoolString", &Probe<ActionBoolString>::Invoke)
      .StaticMethod("ActionIntInt", &Probe<ActionIntInt>::Invoke)
      .StaticMethod("ActionVector2", &Probe<ActionVector2>::Invoke)
      .StaticMethod("ActionVector3", &Probe<ActionVector3>::Invoke)
      .StaticMethod("ActionVector4", &Probe<ActionVector4>::Invoke)
      .StaticMethod("ActionVector3Bool", &Probe<ActionVector3Bool>::Invoke)
      .StaticMethod("ActionVector3BoolInt", &Probe<ActionVector3BoolInt>::Invoke)
      .StaticMethod("SceneLoadedCallback", &Probe<SceneLoadedCallback>::Invoke)
      .StaticMethod("PrefabLoadedCallback", &Probe<PrefabLoadedCallback>::Invoke)
      .StaticMethod("ComponentLoadedCallback", &Probe<ComponentLoadedCallback>::Invoke)
      .StaticMethod("AddParticleCallback", &Probe<AddParticleCallback>::Invoke)
      .StaticMethod("CameraRecoverFunc", &Probe<CameraRecoverFunc>::Invoke)
      .StaticMethod("LuaLog", &Probe<LuaLog>::Invoke)
      .StaticMethod("LuaExceptionCallback", &Probe<LuaExceptionCallback>::Invoke)
      .StaticMethod("CrashReportBeforeCallback", &Probe<CrashReportBeforeCallback>::Invoke)
      .StaticMethod("PreSceneDestroyCallback", &Probe<PreSceneDestroyCallback>::Invoke)
      .StaticMethod("LateUpdateCallback", &Probe<LateUpdateCallback>::Invoke)
      .StaticMethod("SignalReceiveCallback", &Probe<SignalReceiveCallback>::Invoke)
      .StaticMethod("EffectCreateCallback", &Probe<EffectCreateCallback>::Invoke)
      .StaticMethod("PbGenerateFinishCallback", &Probe<PbGenerateFinishCallback>::Invoke)
      .StaticMethod("PbGenerateCallback", &Probe<PbGenerateCallback>::Invoke)
      .StaticMethod("CustomDispatcher", &Probe<CustomDispatcher>::Invoke);
}

TEST(ScriptDelegates, AScriptFunctionServesAsEachFrameworkDelegate) {
  engine::LogCapture log;
  engine::Engine engine;
  engine::RegisterEngineTypes();
  Loomkit::RegisterLoomkitTypes(reflect::Registry::Global());
  engine::RegisterAssetTypes();
  sequencer::RegisterSequencerTypes();
  Vexel::RegisterVexelTypes();
  RegisterProbe();
  lua::LuaEnv env;
  std::string names;
  const reflect::Type* probe = reflect::Registry::Global().Find("Test.DelegateProbe");
  ASSERT_NE(probe, nullptr);
  // Builds the inside of a Lua table, such as 'ActionBool','ActionInt', with a trailing comma that
  // Lua accepts. The names go in unescaped, so they must hold no quote.
  for (const reflect::Method& method : probe->methods()) names += "'" + method.name + "',";
  std::vector<reflect::Value> results = env.DoString(
      "local probe = host.Test.DelegateProbe\n"
      "local heard, refused = 0, {}\n"
      "local function script(...) heard = heard + 1; return true end\n"
      "for _, name in ipairs({" +
          names +
          "}) do\n"
          "  if not probe[name](script) then refused[#refused + 1] = name end\n"
          "  if probe[name](nil) then refused[#refused + 1] = name .. ' (nil)' end\n"
          "end\n"
          "return heard, table.concat(refused, ', ')\n",
      "delegates.lua");
  ASSERT_EQ(results.size(), 2u);
  // Only the call with the function may raise the count, and just once per method: with the 33
  // methods registered above, heard must be 33.
  EXPECT_EQ(results[0].AsInt(), static_cast<std::int64_t>(probe->methods().size()));
  // A bare name in this list means the function did not arrive as a callable delegate; a name
  // ending in (nil) means nil did.
  EXPECT_EQ(results[1].AsString(), "");
  env.Dispose();
}

}  // namespace
}  // namespace Mox::Dravel

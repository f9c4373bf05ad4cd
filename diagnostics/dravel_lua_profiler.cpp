/*
 * Draws a fixed panel of buttons and runs the action of a button when it is clicked. The row at y
 * = 340 times a single collection or unload and logs the seconds; the row at y = 40 calls a Lua
 * function directly; the row at y = 240 puts full clears of the UI root around a Lua function or,
 * for GC, starts two of them. Without a UI root those clears are skipped and the Lua functions
 * still run.
 */
#include "diagnostics/dravel_lua_profiler.h"

#include <array>
#include <charconv>

#include "assets/asset_manager.h"
#include "launcher/global_lua_env.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/time.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_error.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

bool Clicked(float x, float y, const char* label) {
  return engine::GUI::Button(
      {x, y, DravelLuaProfiler::kButtonWidth, DravelLuaProfiler::kButtonHeight}, label);
}

void CollectLua() {
  // Without a Lua environment nothing is collected, though Timed still logs a number.
  if (lua::LuaEnv* env = GlobalLuaEnv::Instance().LuaEnv()) env->CollectGarbage();
}

// Real seconds since start-up around the action, logged as a plain number.
template <class Action>
void Timed(Action&& action) {
  const double before = engine::Time::realtimeSinceStartup();
  action();
  const double seconds = engine::Time::realtimeSinceStartup() - before;
  // The shortest form of a double needs at most 24 characters, so 32 are enough.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), seconds);
  // to_chars writes no terminating zero, so the text is cut at the returned end.
  engine::Debug::Log(std::string(text.data(), written.ptr));
}

// The scripts' own probe functions. A failure has reached the script error channel already; it
// is logged like any script error and the button's work goes on.
void RunLua(const std::string& text) {
  try {
    GlobalLuaEnv::Instance().DoString(text, "chunk");
  } catch (const lua::LuaError& error) {
    engine::Debug::LogWarning(std::string(GlobalLuaEnv::kScriptErrorLogPrefix) + error.what());
  }
}

void StartFullClear() {
  if (UIRoot* root = UIRoot::instance.get()) root->ClearUnUsedAssets(nullptr, false);
}

}  // namespace

void DravelLuaProfiler::OnGUI() {
  // Buttons are drawn and tested in the same call, so each one must be reached on every pass; an
  // early return would hide those after it.
  if (Clicked(50, 340, "LuaGC")) Timed(CollectLua);
  if (Clicked(250, 340, "MonoGC")) Timed(engine::GC::Collect);
  if (Clicked(450, 340, "BundleClear")) {
    Timed([] { AssetManager::Instance().ClearUnUsedAssets(false); });
  }
  if (Clicked(650, 340, "ReourceClear")) Timed(engine::Resources::UnloadUnusedAssets);
  if (Clicked(400, 40, "Start")) RunLua("startName()");
  if (Clicked(500, 40, "End")) RunLua("endName()");
  if (Clicked(50, 240, "Start")) Probe("StartH()");
  if (Clicked(200, 240, "After")) Probe("AfterH()");
  if (Clicked(350, 240, "End")) Probe("EndH()");
  if (Clicked(500, 240, "ReportSSR")) Probe("ReportH()");
  if (Clicked(650, 240, "ReportAll")) Probe("ReportAll()");
  if (Clicked(800, 240, "GC")) {
    StartFullClear();
    StartFullClear();
  }
}

void DravelLuaProfiler::Probe(const std::string& luaText) {
  for (int i = 0; i < 3; ++i) StartFullClear();
  RunLua(luaText);
  // RunLua catches a LuaError itself, so these clears start even when the probe function is
  // missing.
  for (int i = 0; i < 3; ++i) StartFullClear();
}

void DravelLuaProfiler::ClearUnUsedAssets(const std::function<void()>& callback) {
  // The coroutine belongs to this component and Clear is static, so no UI root object is needed
  // here.
  StartCoroutine(UIRoot::Clear(callback, false));
}

}  // namespace Mox::Dravel

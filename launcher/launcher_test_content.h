#pragma once

#include <string>

#include "assets/asset_test_content.h"
#include "launcher/global_lua_env.h"
#include "launcher/lua_exception.h"
#include "platform/crash_report/crash_report_agent.h"

namespace Mox::Dravel {

// Scripts packed with the real packer into a started catalogue, and the Lua host and error
// channel reset around each test.
class LuaHostTest : public AssetContentTest {
 protected:
  LuaHostTest() {
    LuaException::ResetLuaEnv();
    crash_report::CrashReportAgent::Reset();
  }
  ~LuaHostTest() override {
    Host().Destroy();
    LuaException::ResetLuaEnv();
    LuaException::header.clear();
    LuaException::canReport = true;
    crash_report::CrashReportAgent::Reset();
  }

  // Packs what was written, with one script at least (the packer wants a file), and starts the
  // catalogue on it.
  void StartContent() {
    Write("boot.lua", "return true");
    PackAndStart();
  }

  static GlobalLuaEnv& Host() { return GlobalLuaEnv::Instance(); }

  // The first result of a chunk run in the globals.
  static reflect::Value Eval(const std::string& chunk) {
    const GlobalLuaEnv::Results results = Host().DoString(chunk, "test");
    return results.empty() ? reflect::Value() : results.front();
  }
};

}  // namespace Mox::Dravel

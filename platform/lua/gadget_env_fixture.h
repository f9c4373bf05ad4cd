#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine_types.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/lua_test_types.h"

namespace lua_test {

// A state over a registry of the test types and the engine's, with a Gadget in the global
// "gadget". Test-only.
class GadgetEnvTest : public ::testing::Test {
 protected:
  GadgetEnvTest() {
    RegisterTestTypes(registry);
    engine::RegisterEngineTypes(registry);
    env = std::make_unique<lua::LuaEnv>(registry);
    gadget = std::make_shared<Gadget>(3, "box");
    SetGlobal("gadget", reflect::ToValueIn(gadget, registry));
  }

  void SetGlobal(const std::string& name, const reflect::Value& value) {
    env->Global().RawSet(name, value);
  }

  // The chunk's first result, or nil.
  reflect::Value One(std::string_view chunk) {
    std::vector<reflect::Value> results = env->DoString(chunk);
    return results.empty() ? reflect::Value() : results.front();
  }

  // The error the chunk raises (run as "test.lua"), or "no error".
  std::string ErrorOf(std::string_view chunk) {
    try {
      env->DoString(chunk, "test.lua");
    } catch (const lua::LuaError& error) {
      return error.what();
    }
    return "no error";
  }

  reflect::Registry registry;
  std::unique_ptr<lua::LuaEnv> env;
  std::shared_ptr<Gadget> gadget;
};

}  // namespace lua_test

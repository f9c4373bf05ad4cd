/*
 * Registers two native openers with a fresh Lua environment, then has one chunk require both and
 * hand back four values for the C++ side to check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lua/lua_env.h"
#include "platform/lua/modules/pb_module.h"
#include "platform/lua/modules/rapidjson_module.h"

namespace {

// The two builtin modules behind the ordinary require of a binding-layer environment.
TEST(LuaBuiltinModules, RequireOpensThemOnceInsideAnEnvironment) {
  lua::LuaEnv env;
  // Both openers are registered before the chunk runs, because its require calls look the modules
  // up by these names.
  env.AddBuiltin("rapidjson", &lua::OpenRapidJson);
  env.AddBuiltin("pb", &lua::OpenPb);
  std::vector<reflect::Value> results = env.DoString(
      "local json = require('rapidjson')\n"
      "local again = require('rapidjson')\n"
      "local pb = require('pb')\n"
      "local text = json.encode({hp = 10})\n"
      "return text, json.decode(text).hp, json == again, type(pb.decode)\n",
      "main.lua");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].AsString(), R"({"hp":10})");
  EXPECT_EQ(results[1].AsInt(), 10);
  EXPECT_TRUE(results[2].AsBool());
  EXPECT_EQ(results[3].AsString(), "function");
  env.Dispose();
}

}  // namespace

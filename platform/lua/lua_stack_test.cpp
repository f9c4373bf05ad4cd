/*
 * Checks conversion between Lua and host values by running short chunks against a gadget object
 * and by placing host values in globals. Expected results cover nested lists and maps, strings
 * with zero bytes, large integers and the error texts for values that cannot cross. A last test
 * shows that a table handed back to Lua is the same table.
 */
#include "platform/lua/lua_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/lua/gadget_env_fixture.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_test_types.h"

namespace {

using lua_test::Gadget;
using reflect::Value;

class LuaStackTest : public lua_test::GadgetEnvTest {};

TEST_F(LuaStackTest, ValuesCrossBothWays) {
  struct Case {
    const char* chunk;
    Value expected;
  };
  // The doubled backslash leaves \0 for Lua to decode, so 'a\0b' is three bytes on both sides.
  const Case cases[] = {
      {"return gadget:Sum({1, 2, 3})", 6},
      {"return gadget:Sum({})", 0},
      {"local l = gadget:Lengths({'ab', 'cde'}) return l.ab + l.cde", 5},
      {"return gadget:ByteCount('a\\0b')", 3},
      {"return gadget:Bytes() == 'a\\0b\\xff'", true},
      {"return gadget:Big() == 1 << 62", true},
      {"return math.type(gadget:Big())", "integer"},
      {"return gadget:Field({key = 'v'}, 'key')", "v"},
      {"return gadget:Add(2.0)", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.chunk), c.expected) << c.chunk;
}

TEST_F(LuaStackTest, HostValuesBecomeLuaValues) {
  env->Global().RawSet("list", reflect::List{1, "two", reflect::List{3}});
  reflect::Map map;
  map.Set("flag", true);
  map.Set("inner", reflect::List{});
  env->Global().RawSet("map", map);
  // An empty host list arrives as a table of length 0, not as nil.
  EXPECT_EQ(env->DoString("return #list, list[2], list[3][1], map.flag, #map.inner"),
            (std::vector<Value>{3, "two", 3, true, 0}));
}

TEST_F(LuaStackTest, TablesThatCannotCrossAreLuaErrors) {
  // The table is its own first element, so reading it descends until the depth limit. Finding the
  // text at position 0 means the message starts with it.
  EXPECT_EQ(
      ErrorOf("local t = {} t[1] = t gadget:Sum({t})").find("test.lua:1: table nesting deeper"),
      0u);
  EXPECT_EQ(ErrorOf("local deep = {} for i = 1, 500 do deep = {deep} end gadget:Lengths(deep)")
                .find("test.lua:1: table nesting deeper than 100 levels"),
            0u);
  // The table fits a list parameter by its outer type, so the error comes from converting element
  // 2 and names it.
  EXPECT_EQ(ErrorOf("gadget:Sum({1, 'x'})"),
            "test.lua:1: argument 1 of Gadget.Sum: element 2: expected integer, got string");
  EXPECT_EQ(ErrorOf("gadget:Field({[{}] = 1}, 'k')"), "no error") << "a LuaTable is not converted";
  EXPECT_EQ(ErrorOf("host.set(gadget, 'count', coroutine.create(print))"),
            "test.lua:1: a value of type thread cannot cross to the host");
}

TEST_F(LuaStackTest, LuaTablesComeBackAsThemselves) {
  env->DoString("t = {} function same(x) return rawequal(x, t) end");
  const Value table = env->Global().RawGet("t");
  ASSERT_TRUE(table.IsObject());
  const Value sameValue = env->Global().RawGet("same");
  // The pointer leads into the callable, so the Value that holds it stays in a local until the
  // call is done.
  const lua::LuaFunction* same = lua::FunctionOf(sameValue.AsCallable());
  ASSERT_NE(same, nullptr);
  // rawequal ignores metamethods, so true means the very same table came back and no copy.
  EXPECT_EQ(same->Call(std::vector<Value>{table}), std::vector<Value>{true});
}

}  // namespace

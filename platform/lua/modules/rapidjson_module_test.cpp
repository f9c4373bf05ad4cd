/*
 * Runs Lua chunks against a state that has the rapidjson module open and compares what they return
 * as text. The expected strings show the format: several results are joined with "|", a refused
 * encode or decode reads as nil followed by its message, and a raised Lua error starts with
 * "error: ". Every test goes through Eval except the malformed-text one, which calls decode on the
 * Lua stack so that it can pass raw bytes.
 */
#include "platform/lua/modules/rapidjson_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/lua/modules/lua_test_state.h"

namespace lua {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// GoogleTest builds a new fixture for each test, so globals set by one chunk cannot reach another
// test. The state is a member and is therefore constructed before the constructor body runs its
// setup chunks.
class RapidJsonModuleTest : public ::testing::Test {
 protected:
  RapidJsonModuleTest() {
    lua.Eval(kDeepEqualLua);
    // The root counts as level one because the loop starts at 2: nested(1) is a single empty
    // table, and nested(3) encodes as [[{}]].
    lua.Eval(R"(
      json = rapidjson
      function nested(depth)
        local root = {}
        local t = root
        for i = 2, depth do t[1] = {}; t = t[1] end
        return root
      end)");
  }

  std::string Eval(const std::string& chunk) { return lua.Eval(chunk); }

  LuaTestState lua{"rapidjson", OpenRapidJson};
};

// Exact text equality works only because no object here has more than one key; Lua leaves the
// iteration order of table keys unspecified. The numbers must also be spelled the way the writer
// prints them.
TEST_F(RapidJsonModuleTest, DecodedTextEncodesBackToTheSameText) {
  const char* texts[] = {
      R"([])",
      R"({})",
      R"([1,2,3])",
      R"([1.0,-0.0,0.1,-2.5e-7,1e300])",
      R"({"k":[null,true,false,"s"]})",
      R"([[[]],{"a":{}}])",
      R"("plain")",
      R"(42)",
      R"({"nested":{"deeper":[{"x":-9223372036854775808}]}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // The level-two long bracket keeps Lua from reading escapes in the JSON and from ending the
    // string at the "]]" that nested arrays contain.
    EXPECT_EQ(Eval("return json.encode(json.decode([==[" + std::string(text) + "]==]))"), text);
  }
}

// With several keys the text order is not fixed, so the decoded tables are compared instead of the
// text. The key "1" must come back as a string, not as the integer 1.
TEST_F(RapidJsonModuleTest, TablesRoundTripThroughText) {
  EXPECT_EQ(Eval(R"(
    local value = {
      id = 1001, name = "Sword", price = 12.5, tags = {"weapon", "rare"},
      stats = {atk = 35, spd = -2}, owner = json.null, tradable = true,
      grid = {{1, 2}, {3, 4}}, ["1"] = "string key", [""] = "empty key",
    }
    return same(json.decode(json.encode(value)), value),
           same(json.decode(json.encode(value, {pretty = true})), value))"),
            "true|true");
}

// A Lua table cannot store nil, so a sentinel keeps the slot: the decoded array still has length 2
// and the key "a" still exists.
TEST_F(RapidJsonModuleTest, NullSentinelStandsForJsonNullBothWays) {
  EXPECT_EQ(Eval(R"(
    local t = json.decode('[null, {"a": null}]')
    return t[1] == json.null, t[2].a == json.null, #t, type(json.null))"),
            "true|true|2|userdata");
  // A top-level null also decodes to the sentinel, which lets callers tell it from the nil that
  // reports a failure.
  EXPECT_EQ(Eval(R"(return json.decode("null") == json.null)"), "true");
  EXPECT_EQ(Eval(R"(return json.encode({json.null, {a = json.null}}), json.encode(nil))"),
            R"([null,{"a":null}]|null)");
}

// An empty table does not show which kind it is. Unmarked ones follow the option and default to an
// object, while a mark set by json.array, json.object or decode wins over the option. On filled
// tables the mark decides too: json.object({1, 2}) turns its indices into string keys.
TEST_F(RapidJsonModuleTest, EmptyTablesFollowTheOptionOrTheirMark) {
  struct Case {
    const char* expression;
    const char* text;
  };
  const Case cases[] = {
      {"json.encode({})", "{}"},
      {"json.encode({}, {empty_table_as_array = true})", "[]"},
      {"json.encode({a = {}}, {empty_table_as_array = true})", R"({"a":[]})"},
      {"json.encode(json.array())", "[]"},
      {"json.encode(json.object(), {empty_table_as_array = true})", "{}"},
      {"json.encode(json.decode('[]'))", "[]"},
      {"json.encode(json.decode('{}'), {empty_table_as_array = true})", "{}"},
      {"json.encode(json.array({1, 2}))", "[1,2]"},
      {"json.encode(json.object({1, 2}))", R"({"1":1,"2":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(std::string("return ") + c.expression), c.text);
  }
}

// The hole at index 3 makes the first table an object with the keys "1", "2" and "4", so after
// decoding sparse["1"] is 1 and sparse[1] is nil.
TEST_F(RapidJsonModuleTest, SparseAndMixedTablesBecomeObjectsUnlessMarkedAsArrays) {
  EXPECT_EQ(Eval(R"(
    local sparse = json.decode(json.encode({1, 2, nil, 4}))
    local mixed = json.decode(json.encode({1, 2, x = 3}))
    return sparse["1"], sparse["4"], sparse[1], mixed["2"], mixed.x)"),
            "1|4|nil|2|3");
  // With the array mark the hole is written as null, so later elements keep their index.
  EXPECT_EQ(Eval(R"(return json.encode(json.array({1, nil, 3})))"), "[1,null,3]");
  // The mark is the metatable field __jsontype, so a script's own metatable can carry it as well.
  EXPECT_EQ(Eval(R"(return json.encode(setmetatable({}, {__jsontype = "array"})))"), "[]");
}

// A fraction or an exponent makes a number a float; otherwise it is an integer if it fits in 64
// signed bits. 18446744073709551615 does not fit and rounds to the double 2^64. Dividing 1 by an
// underflowed zero reveals its sign, which == ignores. 0.00001e310 must give 1e305 although its
// exponent alone is beyond a double's range.
TEST_F(RapidJsonModuleTest, IntegersAndFloatsKeepTheirKind) {
  EXPECT_EQ(Eval(R"(
    local t = json.decode("[1, 1.0, 1e2, -0, 9223372036854775807, -9223372036854775808, " ..
                          "18446744073709551615, 1e-400, -0.0001e-330, 0.00001e310]")
    local kinds = {}
    for i, v in ipairs(t) do kinds[i] = math.type(v) end
    return table.concat(kinds, ","), t[5] == math.maxinteger, t[6] == math.mininteger,
           t[7] == 2.0^64, t[8] == 0 and 1 / t[8] > 0, t[9] == 0 and 1 / t[9] < 0, t[10] == 1e305)"),
            "integer,float,float,integer,integer,integer,float,float,float,float|"
            "true|true|true|true|true|true");
  // In Lua 2^53 is a float even though its value is whole, so it is written with ".0" and decodes
  // as a float again.
  EXPECT_EQ(Eval(R"(return json.encode({1, 1.0, 2^53, math.maxinteger, -0.0}))"),
            "[1,1.0,9007199254740992.0,9223372036854775807,-0.0]");
}

// Each text is read by decode and by Lua's tonumber, so an error shared by the module's reader and
// writer would still show. Integer multiplication wraps in Lua, which keeps the generator going,
// and string.pack and string.unpack reinterpret its 64 bits as a double. NaN and the infinities
// are skipped because encode refuses them.
TEST_F(RapidJsonModuleTest, FloatsReadBackExactly) {
  // Random bit patterns from a fixed generator cover every exponent and mantissa shape.
  EXPECT_EQ(Eval(R"(
    local seed, failures = 12345, 0
    local special = {0.1, 1 / 3, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                     123456789.125, 4.35, 2^-1074 * 3}
    local function check(x)
      local text = json.encode(x)
      if json.decode(text) ~= x or tonumber(text) ~= x then failures = failures + 1 end
    end
    for _, x in ipairs(special) do check(x); check(-x) end
    for _ = 1, 20000 do
      seed = (seed * 6364136223846793005 + 1442695040888963407)
      local x = string.unpack("<d", string.pack("<i8", seed))
      if x == x and x ~= math.huge and x ~= -math.huge then check(x) end
    end
    return failures)"),
            "0");
}

// The doubled backslashes are for Lua, so JSON sees one. The pair d83d de00 combines as 0x10000 +
// (0x3d << 10) + 0x200 = 0x1f600. Escapes in object keys are decoded as well.
TEST_F(RapidJsonModuleTest, UnicodeEscapesAndSurrogatePairsDecodeToUtf8) {
  EXPECT_EQ(Eval(R"(
    return json.decode('"\\u00e9"') == "\u{e9}",
           json.decode('"\\ud83d\\ude00"') == "\u{1F600}",
           json.decode('"\\"\\\\\\/\\b\\f\\n\\r\\t"') == "\"\\/\b\f\n\r\t",
           json.decode('"\u{4e2d}\u{6587}"') == "\u{4e2d}\u{6587}",
           json.decode('{"\\u006bey": 1}').key)"),
            "true|true|true|true|1");
}

TEST_F(RapidJsonModuleTest, EncodeEscapesControlCharactersAndKeepsUtf8) {
  EXPECT_EQ(Eval(R"(return json.encode("q\"b\\n\n\t\1/\u{e9}\u{1F600}"))"),
            "\"q\\\"b\\\\n\\n\\t\\u0001/\u00e9\U0001F600\"");
}

// The limit itself must pass and one level more must fail, in both directions.
TEST_F(RapidJsonModuleTest, DepthLimitHoldsBothWays) {
  const std::string limit = std::to_string(kRapidJsonMaxDepth);
  EXPECT_EQ(Eval("return json.decode(string.rep('[', " + limit + ") .. string.rep(']', " + limit +
                 ")) ~= nil"),
            "true");
  std::string tooDeep = Eval("return json.decode(string.rep('[', " + limit +
                             " + 1) .. string.rep(']', " + limit + " + 1))");
  EXPECT_THAT(tooDeep, StartsWith("nil|rapidjson.decode: nesting deeper than " + limit));
  // The bracket that goes too deep sits at zero-based offset 1000, and the reported offset is the
  // one just after it, 1001.
  EXPECT_THAT(tooDeep, HasSubstr("at offset " + std::to_string(kRapidJsonMaxDepth + 1)));

  // Brackets of every level but the innermost, which is an empty object.
  EXPECT_EQ(Eval("return #json.encode(nested(" + limit + "))"),
            std::to_string(2 * kRapidJsonMaxDepth));
  EXPECT_THAT(Eval("return json.encode(nested(" + limit + " + 1))"),
              StartsWith("nil|rapidjson.encode: nesting deeper than " + limit));
}

// Offsets are zero-based bytes: in "[1,]" the unexpected bracket is at 3. Cut-off input such as
// "tru" reports its length.
TEST_F(RapidJsonModuleTest, MalformedTextGivesNilAndTheReasonWithItsOffset) {
  // The text is a std::string with an explicit length where needed, because one case contains a
  // NUL byte that would end a C string.
  struct Case {
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "The document is empty at offset 0"},
      {"[", "Invalid value at offset 1"},
      {"[1,]", "Invalid value at offset 3"},
      {R"({"a"})", "Missing a colon after a name of object member at offset 4"},
      {"{a:1}", "Missing a name for object member at offset 1"},
      {"tru", "Invalid value at offset 3"},
      {"1 2", "The document root must not be followed by other values at offset 2"},
      {R"("abc)", "Missing a closing quotation mark in string at offset 4"},
      {R"("\x")", "Invalid escape character in string at offset 1"},
      {R"("\ud800")", "The surrogate pair in string is invalid at offset 1"},
      {"\"a\x01\"", "Invalid escape character in string at offset 2"},
      {std::string("[1]\0[2]", 7), "unexpected NUL byte at offset 3"},
      {"NaN", "Invalid value at offset 0"},
      {"1e400", "Number too big to be stored in double at offset 0"},
      {"[-1000000000000000000000000000000000000000e270]",
       "number too large for a double at offset 1"},
      {"{\"a\":1,}", "Missing a name for object member at offset 7"},
  };
  lua_State* L = lua.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    lua_getglobal(L, "json");
    lua_getfield(L, -1, "decode");
    lua_pushlstring(L, c.text.data(), c.text.size());
    // LUA_OK is expected even for bad text, since decode returns nil and a message instead of
    // raising an error.
    ASSERT_EQ(lua_pcall(L, 1, 2, 0), LUA_OK);
    EXPECT_TRUE(lua_isnil(L, -2));
    EXPECT_EQ(std::string(lua_tostring(L, -1)), std::string("rapidjson.decode: ") + c.reason);
    // Besides the two results, the json table is still on the stack and must go before the next
    // case.
    lua_settop(L, 0);
  }
}

// Paths start at $ for the root, then add .name for string keys and [n] for one-based array
// positions. A key that cannot be used appears as its type, as in $.<boolean>.
TEST_F(RapidJsonModuleTest, UnencodableValuesGiveNilAndWhereTheyAre) {
  struct Case {
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"print", "cannot encode a function at $"},
      {"{items = {1, 2, print}}", "cannot encode a function at $.items[3]"},
      {"{f = io.stdout}", "cannot encode a userdata at $.f"},
      {"{coroutine.create(print)}", "cannot encode a thread at $[1]"},
      {"{x = 0/0}", "cannot encode NaN or infinity at $.x"},
      {"{math.huge}", "cannot encode NaN or infinity at $[1]"},
      {"-math.huge", "cannot encode NaN or infinity at $"},
      {"{[true] = 1}", "cannot use a boolean as an object key at $.<boolean>"},
      {"{[1.5] = 1}", "cannot use a non-integer number as an object key at $.<number>"},
      {"{a = json.array({x = 1})}",
       "a table marked as array has a key that is not a positive integer at $.a"},
      {"json.array({[100] = 1})",
       "a table marked as array is too sparse (index 100 with 1 elements) at $"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Eval(std::string("return json.encode(") + c.value + ")"),
              std::string("nil|rapidjson.encode: ") + c.message);
  }
}

// Only a table met again inside itself is a cycle. In the second case $[1] is a, and $[1].list[1]
// is a again, which is where the error points. A table used twice side by side is simply written
// twice.
TEST_F(RapidJsonModuleTest, CyclesAreRefusedButSharedTablesAreNot) {
  EXPECT_EQ(Eval("local t = {}; t.self = t; return json.encode(t)"),
            "nil|rapidjson.encode: cycle: a table contains itself at $.self");
  EXPECT_EQ(Eval("local a = {list = {}}; a.list[1] = a; return json.encode({a})"),
            "nil|rapidjson.encode: cycle: a table contains itself at $[1].list[1]");
  EXPECT_EQ(Eval("local shared = {1}; return json.encode({shared, shared})"), "[[1],[1]]");
}

// Each level indents by four spaces, while an empty array stays on one line.
TEST_F(RapidJsonModuleTest, PrettyOutputIndents) {
  EXPECT_EQ(Eval(R"(return json.encode({a = {1, json.array()}}, {pretty = true}))"),
            "{\n    \"a\": [\n        1,\n        []\n    ]\n}");
}

// Misused arguments raise errors, unlike bad data, which returns nil and a message. Calling encode
// with no argument raises, whereas an explicit nil encodes as null.
TEST_F(RapidJsonModuleTest, WrongArgumentTypesRaiseLuaErrors) {
  EXPECT_EQ(Eval("return json.decode({})"),
            "error: test:1: bad argument #1 to 'decode' (string expected, got table)");
  EXPECT_EQ(Eval("return json.encode()"),
            "error: test:1: bad argument #1 to 'encode' (value expected)");
  EXPECT_EQ(Eval("return json.encode({}, 'pretty')"),
            "error: test:1: bad argument #2 to 'encode' (table expected, got string)");
  EXPECT_EQ(Eval("return json.encode({}, {pretty = 1})"),
            "error: test:1: bad option 'pretty' to 'encode' (boolean expected, got number)");
  EXPECT_EQ(Eval("return json.array(5)"),
            "error: test:1: bad argument #1 to 'array' (table expected, got number)");
}

}  // namespace
}  // namespace lua

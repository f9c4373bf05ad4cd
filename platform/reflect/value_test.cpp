/*
 * Checks the dynamic Value type and the Convert layer over it: the kind a value gets from its C++
 * source, the errors of its accessors, the order a Map keeps, and which C++ types a value may
 * become. The kind and acceptance checks are tables run by a loop, where SCOPED_TRACE adds the
 * row's description to a failure.
 */
#include "platform/reflect/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reflect/convert.h"
#include "platform/reflect/error.h"

namespace reflect {
namespace {

TEST(ValueTest, StaysSmallAndKnowsItsKind) {
  // Checked at compile time, so a member that makes Value larger than 40 bytes stops the build.
  static_assert(sizeof(Value) <= 40);
  struct Case {
    Value value;
    Value::Kind kind;
    std::string described;
  };
  // Narrow types fold into the wide kinds, as uint8_t and float show. An empty Callable or
  // ObjectRef becomes Nil instead of keeping a kind of its own.
  const std::vector<Case> cases = {
      {Value(), Value::Kind::Nil, "nil"},
      {Value(true), Value::Kind::Boolean, "boolean"},
      {Value(uint8_t{7}), Value::Kind::Integer, "integer"},
      {Value(1.5f), Value::Kind::Number, "number"},
      {Value("text"), Value::Kind::String, "string"},
      {Value(List{Value(1)}), Value::Kind::List, "list"},
      {Value(Map()), Value::Kind::Map, "map"},
      {Value(Callable([](std::span<const Value>) { return Value(); })), Value::Kind::Function,
       "function"},
      {Value(Callable()), Value::Kind::Nil, "nil"},
      {Value(ObjectRef()), Value::Kind::Nil, "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.described);
    EXPECT_EQ(c.value.kind(), c.kind);
    EXPECT_EQ(c.value.Describe(), c.described);
  }
}

TEST(ValueTest, AccessorsSayWhatWentWrong) {
  try {
    Value("seven").AsInt();
    FAIL() << "read a string as an integer";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "expected integer, got string");
  }
  // Widening goes one way: integer 3 reads as 3.0, but 3.0 does not read as an integer, even
  // though it is whole.
  EXPECT_EQ(Value(3).AsNumber(), 3.0);
  EXPECT_THROW(Value(3.0).AsInt(), Error);
  EXPECT_THROW(Value(1)(std::span<const Value>()), Error);
}

TEST(ValueTest, MapsKeepInsertionOrderAndReplaceInPlace) {
  Map map;
  map.Set("z", Value(1));
  map.Set("a", Value(2));
  // The second "z" replaces the value but keeps the first position, so the keys stay z, a.
  map.Set("z", Value(3));
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(*map.Find("z"), Value(3));
  EXPECT_EQ(map.Find("missing"), nullptr);
}

TEST(ValueTest, ScalarConversionsKeepTheirKind) {
  struct Case {
    Value value;
    bool integer;
    bool number;
    bool string;
  };
  // Convert is more lenient than AsInt: 4.0 is whole and passes as int, while 4.5 has a fraction
  // and 1e300 exceeds int's range.
  const std::vector<Case> cases = {
      {Value(4), true, true, false},    {Value(4.0), true, true, false},
      {Value(4.5), false, true, false}, {Value(1e300), false, true, false},
      {Value("4"), false, false, true}, {Value(true), false, false, false},
      {Value(), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.Describe());
    EXPECT_EQ(Convert<int>::Accepts(c.value), c.integer);
    EXPECT_EQ(Convert<double>::Accepts(c.value), c.number);
    EXPECT_EQ(Convert<std::string_view>::Accepts(c.value), c.string);
  }
  EXPECT_EQ(Convert<int8_t>::FromValue(Value(-128)), -128);
  // 128 is one past int8_t's maximum of 127; it throws instead of wrapping to -128.
  EXPECT_THROW(Convert<int8_t>::FromValue(Value(128)), ArgumentError);
  EXPECT_THROW(Convert<uint16_t>::FromValue(Value(-1)), ArgumentError);
  // For uint64_t a negative integer does wrap: -1 becomes the largest value.
  EXPECT_EQ(Convert<uint64_t>::FromValue(Value(-1)), UINT64_MAX);
  EXPECT_EQ(Convert<const char*>::FromValue(Value()), nullptr);
  EXPECT_EQ(ToValue(std::optional<std::string>()), Value());
  EXPECT_EQ(ToValue(std::vector<bool>{true, false}), Value(List{Value(true), Value(false)}));
}

}  // namespace
}  // namespace reflect

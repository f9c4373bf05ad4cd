/*
 * Exercises the direct path from end to end: a ValueSource supplies arguments, InvokeDirect runs
 * the thunk, and a Recorder turns each put into a line of text to compare. The fixture builds its
 * own registry and Widget for each test, so no state carries over. Besides successful calls, the
 * tests pin down that a declined call has no effect and that properties reach the sink by the same
 * rules as results.
 */
#include "platform/reflect/member_thunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reflect/access.h"
#include "platform/reflect/test_types.h"

namespace reflect_test {
namespace {

using reflect::Value;

// Arguments read the way a script's stack is: each read only of exactly its kind (numbers
// accept integers, as the script's number type holds both).
class ValueSource final : public reflect::ArgumentSource {
 public:
  explicit ValueSource(std::vector<Value> values) : values_(std::move(values)) {}

  std::size_t size() const override { return values_.size(); }
  bool Boolean(std::size_t index, bool& out) const override { return Read(index, out); }
  bool Integer(std::size_t index, std::int64_t& out) const override { return Read(index, out); }
  bool Number(std::size_t index, double& out) const override {
    // Widens an integer, so 2 reads as 2.0. Integer has no such step the other way, and a stored
    // 2.0 does not read there.
    if (const auto* integer = values_[index].GetIf<std::int64_t>()) {
      out = static_cast<double>(*integer);
      return true;
    }
    return Read(index, out);
  }
  bool String(std::size_t index, std::string_view& out) const override {
    const auto* text = values_[index].GetIf<std::string>();
    if (text == nullptr) return false;
    // Points into values_, so the view holds only while this source exists.
    out = *text;
    return true;
  }

 private:
  template <class T>
  bool Read(std::size_t index, T& out) const {
    const T* value = values_[index].GetIf<T>();
    // On another kind out keeps its old value.
    if (value == nullptr) return false;
    out = *value;
    return true;
  }

  std::vector<Value> values_;
};

// What a direct call or read put, one line per result.
class Recorder final : public reflect::ResultSink {
 public:
  void Boolean(bool b) override { puts.push_back(b ? "boolean true" : "boolean false"); }
  void Integer(std::int64_t i) override { puts.push_back("integer " + std::to_string(i)); }
  // std::to_string prints six decimals, which is why 8 is expected as 8.000000.
  void Number(double n) override { puts.push_back("number " + std::to_string(n)); }
  void String(std::string_view s) override { puts.push_back("string " + std::string(s)); }
  void Other(const Value& value) override { puts.push_back("other " + value.Describe()); }

  std::vector<std::string> puts;
};

class DirectCallTest : public ::testing::Test {
 protected:
  DirectCallTest() {
    RegisterTestTypes(registry);
    self = reflect::Reference(&widget, registry);
  }

  // Goes by parameter count alone and returns the first match, so it cannot choose between
  // overloads of equal arity. The name has to exist.
  const reflect::Overload& OverloadOf(std::string_view name, std::size_t arity) {
    for (const reflect::Overload& overload : Type().FindMethod(name)->overloads) {
      if (overload.parameters.size() == arity) return overload;
    }
    throw reflect::Error("no such overload");
  }
  // Gives the pointer as the declaring type needs it, which the thunk's cast from void* relies on.
  void* Self(const reflect::Overload& overload) {
    return reflect::SelfFor(*self.GetObject(), *overload.method->declaringType);
  }
  bool Call(const reflect::Overload& overload, std::vector<Value> args) {
    // The temporary source lasts until InvokeDirect returns, so views into its strings hold
    // throughout the call.
    return overload.InvokeDirect(Self(overload), ValueSource(std::move(args)), recorder);
  }
  const reflect::Type& Type() { return *registry.Find<Widget>(); }

  // Declared ahead of self, which is made from the registry and the widget; members are destroyed
  // in reverse, so self goes first.
  reflect::Registry registry;
  Widget widget{4, "crate"};
  Value self;
  Recorder recorder;
};

TEST_F(DirectCallTest, ReadsTheArgumentsAndPutsTheResult) {
  EXPECT_TRUE(Call(OverloadOf("Add", 2), {2, 3}));
  EXPECT_TRUE(Call(OverloadOf("Twice", 1), {5}));
  EXPECT_TRUE(Call(OverloadOf("Scale", 1), {2}));
  EXPECT_EQ(recorder.puts,
            (std::vector<std::string>{"integer 5", "integer 14", "number 8.000000"}));
}

TEST_F(DirectCallTest, StringsArriveAsViewsAndComeBackAsStrings) {
  // Match looks at the argument itself and not just the count, so the string picks the overload.
  const reflect::Overload& add = *Type().FindMethod("Add")->Match(std::vector<Value>{"!"});
  EXPECT_TRUE(Call(add, {"!"}));
  EXPECT_EQ(recorder.puts, std::vector<std::string>{"string crate!"});
}

TEST_F(DirectCallTest, VoidPutsNothingAndObjectsComeAsValues) {
  EXPECT_TRUE(Call(OverloadOf("Wake", 1), {"alarm"}));
  EXPECT_EQ(widget.woken, "alarm");
  // The null object shows that Make runs as a static method, since an instance thunk would throw.
  EXPECT_TRUE(Type().FindMethod("Make")->overloads.front().InvokeDirect(
      nullptr, ValueSource({"made"}), recorder));
  // One entry for two calls: Wake succeeded without putting anything.
  EXPECT_EQ(recorder.puts, std::vector<std::string>{"other Mox.Dravel.Widget"});
}

TEST_F(DirectCallTest, DeclinesWithoutCallingWhenAnArgumentDoesNotReadExactly) {
  struct Case {
    const char* what;
    std::vector<Value> args;
  };
  const Case cases[] = {
      {"a kind that does not fit", {7}},
      {"an integral number, which the general path converts", {2.0}},
      {"a wrong count", {"a", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Call(OverloadOf("Wake", 1), c.args)) << c.what;
  }
  // 1 << 40 is 1099511627776, too big for a 32-bit parameter. The 1 before it reads well, so this
  // also covers declining partway.
  EXPECT_FALSE(Call(OverloadOf("Add", 2), {1, std::int64_t{1} << 40})) << "out of range";
  // Checked after all the refusals, so any one of them that reached the widget or the recorder
  // would show.
  EXPECT_EQ(widget.woken, "");
  EXPECT_TRUE(recorder.puts.empty());
}

TEST_F(DirectCallTest, OverloadsWithOtherParametersHaveNoDirectThunk) {
  for (const char* name : {"Apply", "Greet"}) {
    const reflect::Overload& overload = OverloadOf(name, 1);
    EXPECT_EQ(overload.direct, nullptr) << name;
    // Without a thunk the call is still expected to return false, so callers need not test direct
    // themselves.
    EXPECT_FALSE(Call(overload, {Value()})) << name;
  }
  EXPECT_NE(OverloadOf("Add", 1).direct, nullptr);
}

TEST_F(DirectCallTest, PropertiesPutScalarsDirectlyAndOthersAsValues) {
  for (const char* name : {"count", "Title", "part", "limit"}) {
    const reflect::Property& property = *Type().FindProperty(name);
    // limit gets an object like the others, although the expected value comes from the class
    // itself.
    property.GetInto(reflect::SelfFor(*self.GetObject(), *property.declaringType), recorder);
  }
  EXPECT_EQ(recorder.puts,
            (std::vector<std::string>{"integer 4", "string crate", "other Mox.Dravel.Widget.Part",
                                      "integer " + std::to_string(Widget::limit)}));
}

}  // namespace
}  // namespace reflect_test

/*
 * Drives the registry by name and checks what comes back: calls, gets, sets, creation and messages
 * each answer with a Result that holds a value or a failure kind with its text. The fixture builds
 * a fresh registry and widget for each test, so registrations and instance changes made in one
 * test do not reach the next. Several tests look at the widget afterwards as well as at the
 * Result, which proves that the access reached the real object and not a copy.
 */
#include "platform/reflect/access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reflect/convert.h"
#include "platform/reflect/test_types.h"

namespace reflect_test {
namespace {

using Failure = reflect::Result::Failure;
using reflect::Value;

class AccessTest : public ::testing::Test {
 protected:
  AccessTest() { RegisterTestTypes(registry); }
  // The value refers to the fixture's own widget, so changes made through it show up in that
  // member.
  Value Ref() { return reflect::Reference(&widget, registry); }

  reflect::Registry registry;
  Widget widget{2, "w"};
};

TEST_F(AccessTest, FailuresComeBackAsValues) {
  struct Case {
    std::string what;
    reflect::Result result;
    Failure failure;
    std::string error;
  };
  // The calls run while this list is built, before the loop starts, so an exception escaping one
  // of them would end the test without naming its case. The last case passes a single string: no
  // constructor takes one argument, so the error is about the count and not the kind.
  const std::vector<Case> cases = {
      {"unknown method", reflect::Call(Ref(), "Jump"), Failure::NotFound,
       "Mox.Dravel.Widget has no method Jump"},
      {"unknown field", reflect::Get(Ref(), "speed"), Failure::NotFound,
       "Mox.Dravel.Widget has no field or property speed"},
      {"not an object", reflect::Call(Value(3), "Add", {Value(1)}), Failure::NotFound,
       "expected an object, got integer"},
      {"bad argument", reflect::Call(Ref(), "Scale", {Value("x")}), Failure::BadArguments,
       "argument 1 of Widget.Scale: expected number, got string"},
      {"read-only", reflect::Set(Ref(), "Description", Value("x")), Failure::BadArguments,
       "Widget.Description is read-only"},
      {"bad value", reflect::Set(Ref(), "Title", Value(1)), Failure::BadArguments,
       "value of Widget.Title: expected string, got integer"},
      {"member threw", reflect::Call(Ref(), "Fail"), Failure::Threw, "widget failed"},
      {"instance method without object",
       reflect::CallStatic(*registry.Find<Widget>(), "Add", {Value(1)}), Failure::BadArguments,
       "Widget.Add needs an object"},
      {"unknown type", reflect::Create(registry, "Mox.Dravel.Nothing"), Failure::NotFound,
       "no type Mox.Dravel.Nothing"},
      {"no constructor", reflect::Create(registry, "Mox.Dravel.Counter"), Failure::NotFound,
       "Mox.Dravel.Counter has no constructor"},
      {"constructor arguments", reflect::Create(registry, "Mox.Dravel.Widget", {Value("x")}),
       Failure::BadArguments, "no overload of Widget constructor takes 1 arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.result.ok());
    EXPECT_EQ(c.result.failure, c.failure);
    EXPECT_EQ(c.result.error, c.error);
  }
}

TEST_F(AccessTest, CreatesByNameAndCallsByNameAsConfigurationAsks) {
  // Launcher is found without a namespace in its name, while Widget below is asked for by its full
  // name.
  const reflect::Result launcher = reflect::Create(registry, "Launcher");
  ASSERT_TRUE(launcher) << launcher.error;
  ASSERT_TRUE(reflect::Set(launcher.value, "level", Value(4)));
  EXPECT_EQ(reflect::Get(launcher.value, "level").value, Value(4));

  const reflect::Result made =
      reflect::Create(registry, "Mox.Dravel.Widget", {Value(1), Value("c")});
  ASSERT_TRUE(made) << made.error;
  // The string selects the text overload, and title c plus ! gives c!. The title itself is
  // unchanged, since the next line still reads widget c.
  EXPECT_EQ(reflect::Call(made.value, "Add", {Value("!")}).value, Value("c!"));
  EXPECT_EQ(reflect::Get(made.value, "Description").value, Value("widget c"));
  EXPECT_EQ(reflect::GetStatic(*registry.Find<Widget>(), "limit").value, Value(10));
}

TEST_F(AccessTest, FieldsCopyFromOneObjectToAnother) {
  Widget copy;
  widget.values = {1, 2};
  widget.state = Widget::State::Busy;
  const Value from = Ref();
  const Value to = reflect::Reference(&copy, registry);
  for (const reflect::Property& property : registry.Find<Widget>()->properties()) {
    // Statics are shared by both widgets, so copying them would do nothing, and a field whose type
    // cannot be copy-assigned is registered without a setter.
    if (!property.isField || property.isStatic || !property.CanSet()) continue;
    SCOPED_TRACE(property.name);
    const reflect::Result value = reflect::Get(from, property.name);
    ASSERT_TRUE(value) << value.error;
    ASSERT_TRUE(reflect::Set(to, property.name, value.value));
  }
  // The list and the enum both survive the trip through Value and back.
  EXPECT_EQ(copy.values, widget.values);
  EXPECT_EQ(copy.state, Widget::State::Busy);
}

TEST_F(AccessTest, SendMessagePrefersTheOverloadTakingTheArgument) {
  ASSERT_TRUE(reflect::SendMessage(Ref(), "Wake", Value("alarm")));
  EXPECT_EQ(widget.woken, "alarm");
  ASSERT_TRUE(reflect::SendMessage(Ref(), "Wake", Value(7)));
  // No Wake overload accepts an integer, so the message falls back to the one without parameters
  // and the 7 is dropped.
  EXPECT_EQ(widget.woken, "without argument");
  EXPECT_EQ(reflect::SendMessage(Ref(), "Sleep", Value("x")).failure, Failure::NotFound);
  // Fail runs although it has no use for the x, and its exception is told apart from a missing
  // method.
  EXPECT_EQ(reflect::SendMessage(Ref(), "Fail", Value("x")).failure, Failure::Threw);
}

TEST_F(AccessTest, RawStateMethodsRefuseCallsWithValues) {
  bool reached = false;
  // Naming the type again extends the Widget the fixture registered, so Ref() below finds Rows.
  // The lambda refers to a local, so it must not be called once this test ends.
  reflect::Class<Widget>("Mox.Dravel.Widget", registry)
      .RawMethod("Rows", [&reached](Widget&, lua_State*) {
        reached = true;
        return 0;
      });
  const std::string refusal =
      "Widget.Rows works on the calling script's stack; it cannot be called with values";
  const reflect::Result results[] = {reflect::Call(Ref(), "Rows"),
                                     reflect::Call(Ref(), "Rows", {Value(1)}),
                                     reflect::SendMessage(Ref(), "Rows", Value(1))};
  for (const reflect::Result& result : results) {
    EXPECT_EQ(result.failure, Failure::BadArguments);
    EXPECT_EQ(result.error, refusal);
  }
  // The thunk of a raw method refuses before the lambda is reached, whether or not arguments were
  // given.
  EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace reflect_test

/*
 * Checks what the class builder registers by using the resulting types directly: overload choice,
 * error texts, property access, pointer adjustment between bases, ownership and value conversion.
 * Most calls go through the fixture's Invoke, which finds the method, adjusts the object pointer
 * to the type declaring it and lets errors escape as exceptions, while some tests use the
 * Result-based functions to see the same failures as values. The registry and widget are new for
 * each test, but Widget's static members are shared by the whole process, so a test that changes
 * one has to put it back.
 */
#include "platform/reflect/class_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/reflect/access.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/error.h"
#include "platform/reflect/test_types.h"

namespace reflect_test {
namespace {

using reflect::List;
using reflect::Map;
using reflect::Value;

class ClassBuilderTest : public ::testing::Test {
 protected:
  ClassBuilderTest() { RegisterTestTypes(registry); }

  Value Ref(Widget& object) { return reflect::Reference(&object, registry); }
  // Looked up by C++ type and dereferenced at once, so it relies on the constructor having
  // registered Widget.
  const reflect::Type& WidgetType() { return *registry.Find<Widget>(); }
  // Throws as a binding would see it.
  Value Invoke(Widget& object, std::string_view name, std::vector<Value> args) {
    // The name must be registered, as the lookup result is not checked for null.
    const reflect::Method& method = *WidgetType().FindMethod(name);
    // SelfFor turns the object's address into that of its declaring type. A method inherited from
    // a second base would otherwise work on the wrong part of the object.
    return method.Invoke(reflect::SelfFor(*Ref(object).GetObject(), *method.declaringType), args);
  }
  // Gives the message of an ArgumentError, or a fixed text when the call succeeds, so that an
  // unexpected success shows up as a readable mismatch. Other exceptions pass through and fail the
  // test.
  std::string ErrorOf(Widget& object, std::string_view name, std::vector<Value> args) {
    try {
      Invoke(object, name, std::move(args));
    } catch (const reflect::ArgumentError& error) {
      return error.what();
    }
    return "no error";
  }

  reflect::Registry registry;
  // The count of 4 and title w are the starting values behind the numbers expected below, such as
  // 4 + 3 = 7.
  Widget widget{4, "w"};
};

TEST_F(ClassBuilderTest, OverloadsResolveByCountThenByKind) {
  struct Case {
    std::vector<Value> args;
    Value expected;
  };
  const std::vector<Case> cases = {
      {{Value(3)}, Value(7)},            // Add(int): count 4 + 3
      {{Value(2.0)}, Value(6)},          // an integral number is an integer
      {{Value(2), Value(5)}, Value(7)},  // Add(int, int)
      {{Value("!")}, Value("w!")},       // Add(const std::string&)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front().Describe());
    // Add leaves count alone, so the cases do not depend on each other: the second still computes
    // 4 + 2 = 6.
    EXPECT_EQ(Invoke(widget, "Add", c.args), c.expected);
  }
  const reflect::Method& add = *WidgetType().FindMethod("Add");
  const std::vector<Value> text = {Value("x")};
  // Overloads keep their registration order, so index 2 is the string version. Match answers a
  // pointer into that list, or null when nothing fits, as for 2.5, which is neither integral nor a
  // string.
  EXPECT_EQ(add.Match(text), &add.overloads[2]);
  const std::vector<Value> fraction = {Value(2.5)};
  EXPECT_EQ(add.Match(fraction), nullptr);
  EXPECT_EQ(add.overloads[1].parameters[0].kind, reflect::ArgKind::Integer);
  EXPECT_EQ(add.overloads[2].Describe(), "Widget.Add(string)");
}

int PushNothing(Widget&, lua_State*) {
  return 0;
}

// A raw method cannot share its name with other overloads. Registering another raw one replaces
// it, while mixing raw and ordinary methods in either order throws and leaves the existing
// overloads as they were.
TEST_F(ClassBuilderTest, RawStateMethodStandsAloneUnderItsName) {
  reflect::Class<Widget> builder("Mox.Dravel.Widget", registry);
  builder.RawMethod("Rows", &PushNothing);
  const reflect::Method& rows = *WidgetType().FindMethod("Rows");
  const reflect::Overload* raw = rows.Raw();
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->Describe(), "Widget.Rows(lua_State*)");
  builder.RawMethod("Rows", [](const Widget&, lua_State*) { return 1; });
  EXPECT_EQ(rows.Raw(), raw) << "registered again, replaced in place";
  // A result of 1 proves the lambda replaced PushNothing, which would answer 0. The null state is
  // acceptable only because neither function touches it.
  EXPECT_EQ(raw->InvokeRaw(&widget, nullptr), 1);
  EXPECT_THROW(raw->Invoke(&widget, {}), reflect::ArgumentError);
  EXPECT_EQ(WidgetType().FindMethod("Add")->Raw(), nullptr);

  EXPECT_THROW(builder.RawMethod("Add", &PushNothing), reflect::Error);
  EXPECT_THROW(builder.Method("Rows", [](Widget&) { return 0; }), reflect::Error);
  EXPECT_EQ(rows.overloads.size(), 1u);
  EXPECT_EQ(WidgetType().FindMethod("Add")->overloads.size(), 3u);
}

TEST_F(ClassBuilderTest, BadArgumentsSayWhichArgumentAndWhy) {
  struct Case {
    std::string method;
    std::vector<Value> args;
    std::string error;
  };
  // The wording depends on how many overloads share the argument count. Add has a single version
  // with two parameters, so its error can point at argument 2, but two versions with one, so 2.5
  // is reported against the whole set. The last case is an integer of the right kind, 2 to the
  // power of 40, which is refused because it does not fit an int.
  const std::vector<Case> cases = {
      {"Scale", {Value("big")}, "argument 1 of Widget.Scale: expected number, got string"},
      {"Add", {Value(1), Value("x")}, "argument 2 of Widget.Add: expected integer, got string"},
      {"Add", {Value(2.5)}, "no overload of Widget.Add accepts (number)"},
      {"Add", {}, "no overload of Widget.Add takes 0 arguments"},
      {"Greet",
       {Value(true)},
       "argument 1 of Widget.Greet: expected Mox.Dravel.Widget, got boolean"},
      {"Twice",
       {Value(int64_t{1} << 40)},
       "argument 1 of Widget.Twice: integer 1099511627776 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(ErrorOf(widget, c.method, c.args), c.error);
  }
  // An object of the wrong type is named by its registered type, which says more than the kind
  // alone.
  Counter counter;
  const Value wrongObject = reflect::Reference(&counter, registry);
  EXPECT_EQ(ErrorOf(widget, "Greet", {wrongObject}),
            "argument 1 of Widget.Greet: expected Mox.Dravel.Widget, got Mox.Dravel.Counter");
}

TEST_F(ClassBuilderTest, ObjectParametersTakeDerivedObjectsAndNil) {
  Gadget gadget;
  gadget.SetTitle("g");
  EXPECT_EQ(Invoke(widget, "Greet", {reflect::Reference(&gadget, registry)}), Value("g"));
  // Nil arrives as a null pointer, which Greet answers with nobody.
  EXPECT_EQ(Invoke(widget, "Greet", {Value()}), Value("nobody"));
}

TEST_F(ClassBuilderTest, FieldsAndPropertiesGetAndSetStaticAndInstance) {
  const reflect::Type& type = WidgetType();
  // Properties are used directly here, without SelfFor, so this pointer must already be that of
  // the type declaring them. Static ones ignore it.
  void* self = &widget;
  struct Case {
    std::string name;
    Value assigned;
  };
  const std::vector<Case> cases = {
      {"Title", Value("renamed")},
      {"state", Value(3)},
      {"limit", Value(25)},
      {"woken", Value("now")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const reflect::Property& property = *type.FindProperty(c.name);
    property.Set(self, c.assigned);
    // Comparing with the assigned value checks the getter and setter together; the checks after
    // the loop confirm that the C++ members really changed.
    EXPECT_EQ(property.Get(self), c.assigned);
  }
  EXPECT_EQ(widget.Title(), "renamed");
  EXPECT_EQ(widget.state, Widget::State::Busy);
  EXPECT_EQ(Widget::limit, 25);
  // The static outlives this test, and others expect to find 10.
  Widget::limit = 10;

  EXPECT_TRUE(type.FindProperty("limit")->isStatic);
  EXPECT_TRUE(type.FindProperty("state")->isField);
  EXPECT_FALSE(type.FindProperty("Title")->isField);
  EXPECT_EQ(type.FindProperty("state")->TypeName(), "Mox.Dravel.Widget.State");
  EXPECT_EQ(type.FindProperty("Title")->TypeName(), "string");
  // The text is computed on each read, so it already follows the new title.
  EXPECT_EQ(type.FindProperty("Description")->Get(self), Value("widget renamed"));
  EXPECT_THROW(type.FindProperty("Description")->Set(self, Value("x")), reflect::Error);

  Widget::main = &widget;
  EXPECT_EQ(type.FindProperty("Main")->Get(nullptr), Ref(widget));
  // Clearing the static shows that a null pointer reads as nil, and also keeps it from pointing at
  // this widget after the test.
  Widget::main = nullptr;
  EXPECT_TRUE(type.FindProperty("Main")->Get(nullptr).IsNil());

  try {
    type.FindProperty("state")->Set(self, Value("busy"));
    FAIL() << "assigned a string to an enum field";
  } catch (const reflect::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "value of Widget.state: expected integer, got string");
  }
}

TEST_F(ClassBuilderTest, ClassFieldsAreReferencesIntoTheObject) {
  // Reading a field of class type gives a reference to the part inside widget, not a copy, so the
  // size of 9 set below lands in the widget itself.
  const Value part = WidgetType().FindProperty("part")->Get(&widget);
  ASSERT_TRUE(part.IsObject());
  EXPECT_EQ(part.AsObject().type, registry.Find<Widget::Part>());
  ASSERT_TRUE(reflect::Set(part, "size", Value(9)));
  EXPECT_EQ(widget.part.size, 9);
}

TEST_F(ClassBuilderTest, BaseMembersReachedThroughADerivedObjectGetTheBasePointer) {
  // Counter is Widget's second base, so its members need the adjusted pointer.
  ASSERT_NE(static_cast<void*>(static_cast<Counter*>(&widget)), static_cast<void*>(&widget));
  // The count starts at 4, so bumping by 3 gives 7. With an unadjusted pointer the call would
  // change other memory and widget.count would stay at 4.
  const reflect::Result bumped = reflect::Call(Ref(widget), "Bump", {Value(3)});
  ASSERT_TRUE(bumped) << bumped.error;
  EXPECT_EQ(bumped.value, Value(7));
  EXPECT_EQ(widget.count, 7);
  ASSERT_TRUE(reflect::Set(Ref(widget), "count", Value(1)));
  EXPECT_EQ(widget.count, 1);
  EXPECT_EQ(reflect::Get(Ref(widget), "count").value, Value(1));

  Gadget gadget;
  // The reference is made through the base type, and Twice still doubles 5 to 10.
  Widget& asWidget = gadget;
  const reflect::Result described =
      reflect::Call(reflect::Reference(&asWidget, registry), "Twice", {Value(5)});
  EXPECT_EQ(described.value, Value(10));
}

TEST_F(ClassBuilderTest, ConstructorsAndMakeSharedGiveOwnedObjects) {
  const reflect::Result made =
      reflect::Create(registry, "Mox.Dravel.Widget", {Value(5), Value("m")});
  ASSERT_TRUE(made) << made.error;
  const reflect::ObjectRef& ref = made.value.AsObject();
  EXPECT_EQ(ref.type, &WidgetType());
  ASSERT_NE(ref.owner, nullptr);
  std::shared_ptr<Widget> shared = reflect::SharedAs<Widget>(ref);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->count, 5);
  EXPECT_EQ(shared->Title(), "m");
  // This holds only if the object was created under a shared_ptr that set up its weak
  // self-reference.
  EXPECT_EQ(shared->shared_from_this(), shared);

  const reflect::Type& gadgetType = *registry.Find<Gadget>();
  // Registering a parameterless constructor is what supplies the factory. Counter has no
  // constructor registered, so further down it cannot be made and MakeShared throws.
  ASSERT_TRUE(gadgetType.CanMakeShared());
  const reflect::ObjectRef gadget = gadgetType.MakeShared();
  EXPECT_EQ(gadget.type, &gadgetType);
  EXPECT_NE(reflect::As<Gadget>(gadget), nullptr);
  // The expected side is cast by the compiler, so this compares the registry's base adjustment
  // with the language's own.
  EXPECT_EQ(reflect::As<Counter>(gadget), static_cast<Counter*>(reflect::As<Gadget>(gadget)));
  EXPECT_EQ(reflect::As<Named>(gadget), nullptr);

  EXPECT_FALSE(registry.Find<Counter>()->CanMakeShared());
  EXPECT_THROW(registry.Find<Counter>()->MakeShared(), reflect::Error);
}

TEST_F(ClassBuilderTest, SharedResultsKeepTheirOwner) {
  std::weak_ptr<Widget> watch;
  {
    const reflect::Result made = reflect::CallStatic(WidgetType(), "Make", {Value("fresh")});
    ASSERT_TRUE(made) << made.error;
    std::shared_ptr<Widget> held = reflect::SharedAs<Widget>(made.value.AsObject());
    ASSERT_NE(held, nullptr);
    watch = held;
    // With the typed pointer gone, only the returned value keeps the widget alive, and its title
    // can still be read.
    held.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(reflect::Get(made.value, "Title").value, Value("fresh"));
  }
  EXPECT_TRUE(watch.expired());
}

TEST_F(ClassBuilderTest, HostFunctionsBecomeCallableValues) {
  const Value adder = Invoke(widget, "Adder", {Value(10)});
  ASSERT_NE(adder.GetIf<reflect::Callable>(), nullptr);
  const std::vector<Value> args = {Value(5)};
  // The returned function keeps the 10 it was made with, so 5 gives 15. Its arguments are checked
  // like those of a method, both in kind and in number.
  EXPECT_EQ(adder(args), Value(15));
  const std::vector<Value> bad = {Value("5")};
  EXPECT_THROW(adder(bad), reflect::ArgumentError);
  EXPECT_THROW(adder(std::span<const Value>()), reflect::ArgumentError);
}

TEST_F(ClassBuilderTest, CallableValuesServeAsStdFunctionParameters) {
  std::vector<int> seen;
  // The callable writes to seen through a reference, so it must not be kept beyond this test.
  const reflect::Callable triple = [&seen](std::span<const Value> args) {
    seen.push_back(static_cast<int>(args[0].AsInt()));
    return Value(args[0].AsInt() * 3);
  };
  // Apply passes the widget's count of 4 and returns the tripled 12; the single entry in seen
  // shows that it called once.
  EXPECT_EQ(Invoke(widget, "Apply", {Value(triple)}), Value(12));
  EXPECT_EQ(seen, std::vector<int>{4});

  const reflect::Callable wrongResult = [](std::span<const Value>) { return Value("text"); };
  // What a callable returns is converted too, so text where a number is needed raises the same
  // error as a bad argument.
  EXPECT_THROW(Invoke(widget, "Apply", {Value(wrongResult)}), reflect::ArgumentError);
}

TEST_F(ClassBuilderTest, ListsMapsAndOptionalsConvertBothWays) {
  const reflect::Type& type = WidgetType();
  void* self = &widget;
  // The 2.0 is accepted as an integer and reads back as a plain 2.
  type.FindProperty("values")->Set(self, Value(List{Value(1), Value(2.0), Value(3)}));
  EXPECT_EQ(widget.values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(type.FindProperty("values")->Get(self), Value(List{Value(1), Value(2), Value(3)}));

  Map tags;
  // The keys go in as b, a while std::map keeps them as a, b, so the comparison below also shows
  // that insertion order does not matter.
  tags.Set("b", Value(2));
  tags.Set("a", Value(1));
  type.FindProperty("tags")->Set(self, Value(tags));
  EXPECT_EQ(widget.tags, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(type.FindProperty("tags")->Get(self), Value(tags));

  type.FindProperty("cap")->Set(self, Value(8));
  EXPECT_EQ(widget.cap, 8);
  EXPECT_EQ(type.FindProperty("cap")->Get(self), Value(8));
  // Nil empties the optional, and an empty optional reads back as nil.
  type.FindProperty("cap")->Set(self, Value());
  EXPECT_EQ(widget.cap, std::nullopt);
  EXPECT_TRUE(type.FindProperty("cap")->Get(self).IsNil());

  try {
    type.FindProperty("values")->Set(self, Value(List{Value(1), Value("two")}));
    FAIL() << "assigned a list with a string element";
  } catch (const reflect::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "value of Widget.values: element 2: expected integer, got string");
  }
  // The list is converted in full before it is assigned, so the bad second element leaves the old
  // three values in place. Elements are counted from 1 in the message.
  EXPECT_EQ(widget.values, (std::vector<int>{1, 2, 3}));
}

TEST_F(ClassBuilderTest, AlivePredicateMakesDestroyedObjectsCountAsNone) {
  Gadget gadget;
  const Value ref = reflect::Reference(&gadget, registry);
  EXPECT_TRUE(ref.AsObject().IsAlive());
  // The gadget's memory is still valid here; only its flag says it is gone. As an argument it then
  // counts as nil, as the object of a call it gives NotAlive, and As answers null.
  gadget.destroyed = true;
  EXPECT_FALSE(ref.AsObject().IsAlive());
  EXPECT_EQ(Invoke(widget, "Greet", {ref}), Value("nobody"));
  EXPECT_EQ(reflect::Call(ref, "Add", {Value(1)}).failure, reflect::Result::Failure::NotAlive);
  EXPECT_EQ(reflect::As<Widget>(ref.AsObject()), nullptr);
}

TEST_F(ClassBuilderTest, WeakLifeNoticesAnObjectFreedElsewhere) {
  auto owned = std::make_shared<Widget>(1, "short-lived");
  const Value ref = reflect::Reference(owned.get(), registry);
  // A reference made from a raw pointer owns nothing, yet it can follow the life of an object held
  // by a shared_ptr, and SharedAs can obtain a share from it while the object lives.
  EXPECT_EQ(ref.AsObject().owner, nullptr);
  EXPECT_TRUE(ref.AsObject().IsAlive());
  EXPECT_EQ(reflect::SharedAs<Widget>(ref.AsObject()), owned);
  // The share taken in the line above was a temporary and is already released, so this frees the
  // widget.
  owned.reset();
  // The alive predicate would read freed memory; the expired life stops it first.
  EXPECT_FALSE(ref.AsObject().IsAlive());
  EXPECT_EQ(reflect::Get(ref, "Title").failure, reflect::Result::Failure::NotAlive);
}

}  // namespace
}  // namespace reflect_test

/*
 * Checks the registry from lookup to pointer adjustment, using a fixture that fills a new registry
 * for each test, so nothing one test registers reaches the next. The early tests read what was
 * registered: types by name or C++ type, the name tree, nested types and enum constants. The
 * middle ones register again, once with the same definitions and once with clashing ones. The last
 * two start from live objects and follow the registered base chain, which is narrower than the C++
 * inheritance.
 */
#include "platform/reflect/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "platform/reflect/class_builder.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/error.h"
#include "platform/reflect/test_types.h"

namespace reflect_test {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // The registry member is constructed before this body runs, so it can be filled here.
  RegistryTest() { RegisterTestTypes(registry); }
  reflect::Registry registry;
};

TEST_F(RegistryTest, FindsTypesByFullNameAndByCppType) {
  struct Case {
    std::string fullName;
    std::type_index index;
    std::string name;
    std::string prefix;
    reflect::TypeKind kind;
  };
  // Names split at the last dot: "Mox.Dravel.Widget.State" gives "State" and "Mox.Dravel.Widget".
  // "Launcher" has no dot, so its prefix is empty.
  const std::vector<Case> cases = {
      {"Mox.Dravel.Widget", typeid(Widget), "Widget", "Mox.Dravel", reflect::TypeKind::Class},
      {"Mox.Dravel.Widget.Part", typeid(Widget::Part), "Part", "Mox.Dravel.Widget",
       reflect::TypeKind::Class},
      {"Mox.Dravel.Widget.State", typeid(Widget::State), "State", "Mox.Dravel.Widget",
       reflect::TypeKind::Enum},
      {"Launcher", typeid(Launcher), "Launcher", "", reflect::TypeKind::Class},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullName);
    const reflect::Type* type = registry.Find(c.fullName);
    // Stops the test here on a failed lookup, since the checks below dereference the pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, registry.Find(c.index));
    EXPECT_EQ(type->index(), c.index);
    EXPECT_EQ(type->Name(), c.name);
    EXPECT_EQ(type->Prefix(), c.prefix);
    EXPECT_EQ(type->kind(), c.kind);
  }
  EXPECT_EQ(registry.Find("Mox.Dravel"), nullptr);
  EXPECT_EQ(registry.Find<Stray>(), nullptr);
  // Named, Counter, Widget, Part, State, Gadget and Launcher; Stray is not registered.
  EXPECT_EQ(registry.Types().size(), 7u);
}

TEST_F(RegistryTest, ChildrenListTheNamespacesAndTypesUnderAPrefix) {
  auto names = [this](std::string_view prefix) {
    std::vector<std::string> described;
    for (const reflect::Registry::Child& child : registry.Children(prefix)) {
      // A child can be a type and a parent at once: Widget holds Part and State, so it reads
      // "Widget type children", while a pure namespace has a null type.
      described.push_back(child.name + (child.type != nullptr ? " type" : "") +
                          (child.hasChildren ? " children" : ""));
    }
    return described;
  };
  EXPECT_EQ(names(""), (std::vector<std::string>{"Launcher type", "Mox children"}));
  EXPECT_EQ(names("Mox"), (std::vector<std::string>{"Dravel children"}));
  // The order is alphabetical, not that of registration, where Named comes first.
  EXPECT_EQ(names("Mox.Dravel"), (std::vector<std::string>{"Counter type", "Gadget type",
                                                           "Named type", "Widget type children"}));
  EXPECT_EQ(names("Mox.Dravel.Widget"), (std::vector<std::string>{"Part type", "State type"}));
  // A prefix has to match whole segments; "Mox.Drav" is only the start of the segment "Dravel".
  EXPECT_TRUE(names("Mox.Drav").empty());
  EXPECT_TRUE(registry.IsNamespace("Mox"));
  EXPECT_TRUE(registry.IsNamespace("Mox.Dravel"));
  EXPECT_FALSE(registry.IsNamespace("Mox.Drav"));
  EXPECT_FALSE(registry.IsNamespace("Launcher"));
}

TEST_F(RegistryTest, NestedTypesAndEnumConstantsSitUnderTheirType) {
  const reflect::Type& widget = *registry.Find<Widget>();
  const reflect::Type* state = widget.FindNested("State");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->declaringType(), &widget);
  EXPECT_EQ(widget.FindNested("Part"), registry.Find<Widget::Part>());
  EXPECT_EQ(widget.FindNested("Missing"), nullptr);
  ASSERT_EQ(state->constants().size(), 2u);
  EXPECT_EQ(state->constants()[0].name, "Idle");
  // The constant carries the enumerator's value, 3, not its position, 1.
  EXPECT_EQ(state->FindConstant("Busy")->value, 3);
  EXPECT_EQ(state->FindConstant("Asleep"), nullptr);
}

TEST_F(RegistryTest, RepeatedRegistrationReplacesMembersInPlace) {
  const reflect::Type& widget = *registry.Find<Widget>();
  // Taken before the second registration, so that the address can be compared afterwards.
  const reflect::Overload* add = &widget.FindMethod("Add")->overloads.front();
  const std::size_t properties = widget.properties().size();

  RegisterTestTypes(registry);

  EXPECT_EQ(registry.Types().size(), 7u);
  EXPECT_EQ(widget.FindMethod("Add")->overloads.size(), 3u);
  // The same address shows that the overload was assigned over, not erased and added again; a
  // binding may hold such pointers.
  EXPECT_EQ(&widget.FindMethod("Add")->overloads.front(), add);
  EXPECT_EQ(widget.properties().size(), properties);
  EXPECT_EQ(widget.constructors().overloads.size(), 2u);
  EXPECT_EQ(registry.Find<Widget::State>()->constants().size(), 2u);
}

TEST_F(RegistryTest, ClashingRegistrationsAreErrors) {
  // A local type that is not registered, so the first clash below is about the name alone.
  struct Other {};
  // A derived type may reuse a base's member name: lookups find the nearest.
  EXPECT_NO_THROW(
      reflect::Class<Gadget>("Mox.Dravel.Gadget", registry).Field("Add", &Widget::count));
  EXPECT_THROW(reflect::Class<Other>("Mox.Dravel.Widget", registry), reflect::Error);
  // The reverse clash: a new name for a C++ type that already has one.
  EXPECT_THROW(reflect::Class<Widget>("Mox.Dravel.Renamed", registry), reflect::Error);
  // "Title" is already a property of Widget, and one type cannot use a name for two sorts of
  // member.
  EXPECT_THROW(reflect::Class<Widget>("Mox.Dravel.Widget", registry)
                   .Method("Title", [](Widget&) { return 1; }),
               reflect::Error);
  // The same call passed on Gadget above because only a type's own members are checked, and there
  // "Add" belongs to the base.
  EXPECT_THROW(reflect::Class<Widget>("Mox.Dravel.Widget", registry).Field("Add", &Widget::count),
               reflect::Error);
  struct Sub : Stray {};
  // Stray has no registered Type for the base link to point at.
  EXPECT_THROW(reflect::Class<Sub>("Mox.Dravel.Sub", registry).Base<Stray>(), reflect::Error);
}

TEST_F(RegistryTest, ReferencesCarryTheRegisteredDynamicType) {
  Gadget gadget;
  Stray stray;
  const Widget* asWidget = &gadget;
  // The static type is Widget, but the lookup sees the object's run-time type.
  EXPECT_EQ(registry.FindDynamic(*asWidget), registry.Find<Gadget>());

  const reflect::ObjectRef toGadget = reflect::Reference(asWidget, registry);
  EXPECT_EQ(toGadget.type, registry.Find<Gadget>());
  EXPECT_EQ(toGadget.pointer, static_cast<void*>(&gadget));

  // Unregistered dynamic type: the static type stands in.
  const reflect::ObjectRef toStray = reflect::Reference<Widget>(&stray, registry);
  EXPECT_EQ(toStray.type, registry.Find<Widget>());
  EXPECT_EQ(toStray.pointer, static_cast<void*>(static_cast<Widget*>(&stray)));

  // Widget's registered chain does not reach Named, so a Named* keeps its own type.
  const reflect::ObjectRef toNamed = reflect::Reference<Named>(&gadget, registry);
  EXPECT_EQ(toNamed.type, registry.Find<Named>());
  EXPECT_EQ(toNamed.pointer, static_cast<void*>(static_cast<Named*>(&gadget)));

  struct Unknown {};
  Unknown unknown;
  // Neither the static nor the dynamic type is registered, so nothing can stand in.
  EXPECT_THROW(reflect::Reference(&unknown, registry), reflect::Error);
}

TEST_F(RegistryTest, UpcastAdjustsThePointerAlongTheBaseChain) {
  Gadget gadget;
  const reflect::Type& gadgetType = *registry.Find<Gadget>();
  const reflect::Type& counter = *registry.Find<Counter>();
  // As a void pointer it gets no conversion from the compiler; any adjustment below comes from the
  // registered upcasts.
  void* whole = &gadget;
  EXPECT_EQ(gadgetType.UpcastTo(whole, counter),
            static_cast<void*>(static_cast<Counter*>(&gadget)));
  // Counter is the second base, behind the polymorphic Named, so it starts at a different address
  // from the whole object.
  EXPECT_NE(gadgetType.UpcastTo(whole, counter), whole);
  // Gadget is a Named in C++, but its registered chain runs Gadget, Widget, Counter.
  EXPECT_EQ(gadgetType.UpcastTo(whole, *registry.Find<Named>()), nullptr);
  EXPECT_TRUE(reflect::Registry::IsA(gadgetType, counter));
  EXPECT_FALSE(reflect::Registry::IsA(counter, gadgetType));
  // The method is found two steps up, and its declaring type tells a caller which base the object
  // pointer must be adjusted to.
  EXPECT_EQ(gadgetType.FindMethod("Bump")->declaringType, &counter);
}

}  // namespace
}  // namespace reflect_test

/*
 * Checks that a component reports the kind of its class, both when constructed directly and when
 * made from a package. The second way also covers a list nested in a button, since children are
 * created from the description too.
 */
#include "ui/toolkit/g_component.h"

#include <gtest/gtest.h>

#include "ui/toolkit/g_button.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_test_content.h"
#include "ui/toolkit/window.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class CompTypeTest : public UIContentTest {};

TEST_F(CompTypeTest, EachComponentClassSetsItsKind) {
  struct Case {
    const char* what;
    std::shared_ptr<GComponent> component;
    CompType kind;
    int number;
  };
  const Case cases[] = {
      {"component", std::make_shared<GComponent>(), CompType::Component, 0},
      {"button", std::make_shared<GButton>(), CompType::Button, 1},
      {"list", std::make_shared<GList>(), CompType::List, 4},
      {"root", GRoot::sharedInst(), CompType::Root, 6},
      {"window", std::make_shared<Window>(), CompType::Window, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.component->compType, c.kind) << c.what;
    // The plain number is compared besides the enumerator, so that inserting or reordering
    // enumerators fails here: List has to stay 4.
    EXPECT_EQ(static_cast<int>(c.component->compType), c.number) << c.what;
  }
}

TEST_F(CompTypeTest, ComponentsMadeFromAPackageCarryTheKindOfTheirClass) {
  // "Plain" names no type and has to come out as an ordinary component; "items" takes its class
  // from the child's kind.
  WriteUIPackage("Kinds", R"({"components": [
      {"name": "Plain", "width": 10, "height": 10},
      {"name": "Push", "type": "button", "width": 10, "height": 10, "children": [
        {"kind": "list", "name": "items", "item": "ui://Kinds/Plain"}]}]})");
  PackAndStart();
  ASSERT_NE(AddPackage("Kinds"), nullptr);
  EXPECT_EQ(Create("Kinds", "Plain")->compType, CompType::Component);
  const auto push = Create("Kinds", "Push");
  EXPECT_EQ(push->compType, CompType::Button);
  EXPECT_EQ(push->GetChild("items")->asCom()->compType, CompType::List);
}

}  // namespace
}  // namespace Loomkit

/*
 * Runs short scripts against a bound gadget to check that the different routes to a host type or
 * member agree. The first tests compare namespace access with lookup by name and exercise the
 * generic functions; the parameterized one applies a member policy and expects typed and generic
 * access to hide the same members.
 */
#include "platform/lua/host_table.h"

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

class HostTableTest : public lua_test::GadgetEnvTest {};

TEST_F(HostTableTest, NamespacesResolveToTheSameTypeTable) {
  // One side walks the namespace tables, the other asks the registry by name; rawequal shows that
  // both end at the same table.
  EXPECT_EQ(One("return rawequal(host.Test.Gadget, host.typeof('Test.Gadget'))"), Value(true));
  EXPECT_EQ(One("return rawequal(host.Test.Gadget.Mode, host.typeof('Test.Gadget.Mode'))"),
            Value(true));
  EXPECT_EQ(One("return host.typeof('Test.Missing')"), Value());
}

TEST_F(HostTableTest, GenericAccessByTypeAndMemberName) {
  EXPECT_EQ(One("return host.get(gadget, 'count')"), Value(3));
  EXPECT_EQ(One("host.set(gadget, 'Title', 'crate') return gadget.Title"), Value("crate"));
  EXPECT_EQ(One("return host.call(gadget, 'Add', 1, 2)"), Value(3));
  EXPECT_EQ(One("return host.call('Test.Gadget', 'Twice', 4)"), Value(8));
  EXPECT_EQ(One("return host.get(host.Test.Gadget, 'limit')"), Value(10));
  // A string target reaches a nested type by its dotted name, and the enum constant arrives as its
  // integer, 2.
  EXPECT_EQ(One("return host.get('Test.Gadget.Mode', 'On')"), Value(2));
}

// As the cases show, an empty list leaves everything visible, a plain list names what is visible,
// and a leading "@" turns it into a list of what is hidden.
struct PolicyCase {
  const char* name;
  std::vector<std::string> list;
  bool countVisible;
  bool secretVisible;
};

class MemberPolicyTest : public HostTableTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(MemberPolicyTest, PolicyAppliesToTypedAndGenericPaths) {
  // Resolve members before the policy arrives: cached members must follow it too.
  One("return gadget.count, gadget.Secret");
  env->SetMemberPolicy("Test.Gadget", lua::MemberPolicy::FromList(GetParam().list));
  EXPECT_EQ(One("return gadget.count ~= nil"), Value(GetParam().countVisible));
  EXPECT_EQ(One("return gadget.Secret ~= nil"), Value(GetParam().secretVisible));
  EXPECT_EQ(One("return host.get(gadget, 'Secret') ~= nil"), Value(GetParam().secretVisible));
  // A hidden method makes host.call throw, so pcall gives false. The extra parentheses keep just
  // that first result and drop the error message.
  EXPECT_EQ(One("return (pcall(host.call, gadget, 'Secret'))"), Value(GetParam().secretVisible));
  EXPECT_EQ(One("return gadget:Describe()"), Value("device 7")) << "the base keeps its own";
  // A gadget built without arguments has count 0, so a visible count reads 0 and a hidden one nil.
  EXPECT_EQ(One("return host.Test.Gadget().count"),
            Value(GetParam().countVisible ? Value(0) : Value()))
      << "constructors stay visible";
}

INSTANTIATE_TEST_SUITE_P(Lists, MemberPolicyTest,
                         ::testing::Values(PolicyCase{"Every", {}, true, true},
                                           PolicyCase{"OnlyThese", {"count", "Add"}, true, false},
                                           PolicyCase{"AllButThese", {"@", "Secret"}, true, false},
                                           PolicyCase{"AllButNothing", {"@"}, true, true},
                                           PolicyCase{"OnlySecret", {"Secret"}, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

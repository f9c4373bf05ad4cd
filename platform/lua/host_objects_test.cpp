/*
 * Runs Lua snippets against C++ types bound as userdata and compares their first result, or the
 * error text, with what the host side expects. The fixtures put host objects into Lua globals; a
 * test then drives them from script and often checks the C++ object as well, so both directions of
 * a crossing are covered. Later fixtures add an engine whose objects can be destroyed while Lua
 * still holds them, and a type whose methods work directly on the caller's Lua stack. Some tests
 * change static state and put it back before they end.
 */
#include "platform/lua/host_objects.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/lua/gadget_env_fixture.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_test_types.h"
#include "platform/lua/member_policy.h"
#include "platform/reflect/class_builder.h"

namespace {

using lua_test::Gadget;
using reflect::Value;

class HostObjectsTest : public lua_test::GadgetEnvTest {
 protected:
  // Runs before each test body, so the snippets can name the type as plain `Gadget`.
  HostObjectsTest() { env->DoString("Gadget = host.Test.Gadget"); }
};

// rawequal bypasses any __eq metamethod, so it holds only if Self() hands back the very same
// userdata and not a second one that compares equal.
TEST_F(HostObjectsTest, SameObjectIsTheSameUserdata) {
  EXPECT_EQ(One("return rawequal(gadget, gadget:Self())"), Value(true));
  EXPECT_EQ(One("local other = Gadget() return other == gadget, other == other:Self()"),
            Value(false));
  EXPECT_EQ(One("return gadget == gadget:Self()"), Value(true));
}

// Writes are checked on the C++ object, which shows that they reached it and did not stay on the
// Lua side. Describe() then uses the serial just set. Reading an unknown name gives nil, while
// writing one is an error.
TEST_F(HostObjectsTest, FieldsPropertiesAndBaseMembers) {
  env->DoString("gadget.count = 11 gadget.Title = 'crate' gadget.serial = 9");
  EXPECT_EQ(gadget->count, 11);
  EXPECT_EQ(gadget->Title(), "crate");
  EXPECT_EQ(gadget->serial, 9);
  EXPECT_EQ(One("return gadget:Describe()"), Value("device 9"));
  EXPECT_EQ(One("return gadget.count + 1"), Value(12));
  EXPECT_EQ(One("return gadget.nothing"), Value());
}

// The argument count narrows the choice first, then the Lua types decide. Integer and float are
// told apart by Lua's number subtype: 3 picks "integer", 2.5 picks "number".
TEST_F(HostObjectsTest, OverloadsResolveByCountThenLuaTypes) {
  struct Case {
    const char* call;
    Value expected;
  };
  const Case cases[] = {
      {"gadget:Add(1)", 4},
      {"gadget:Add(1, 2)", 3},
      {"gadget:Add('!')", "box!"},
      {"gadget:Kind(3)", "integer"},
      {"gadget:Kind(2.5)", "number"},
      {"gadget:Kind('x')", "string"},
      {"gadget:Kind(true)", "boolean"},
      {"gadget:Kind(gadget)", "gadget"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(One(std::string("return ") + c.call), c.expected) << c.call;
  }
}

// Calls that read their arguments straight off the stack decline the ones the general rules
// convert or refuse, which then decide as they always did.
TEST_F(HostObjectsTest, DirectCallsKeepTheGeneralRules) {
  struct Case {
    const char* call;
    Value expected;
  };
  // A float with an integral value counts as an integer: 2.0 reaches the integer overload of Add,
  // and 3.0 is reported as "integer" although its Lua subtype is float.
  const Case cases[] = {
      {"gadget:Add(2.0)", 5},
      {"gadget:Kind(3.0)", "integer"},
      {"Gadget.Twice(4)", Gadget::Twice(4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(One(std::string("return ") + c.call), c.expected) << c.call;
  }
  // 1 << 40 is 1099511627776, whose low 32 bits are all zero. Plain narrowing to 32 bits would
  // pass 0 without a word, so the range check has to raise an error instead.
  EXPECT_EQ(ErrorOf("gadget:Add(1 << 40)"),
            "test.lua:1: argument 1 of Gadget.Add: integer 1099511627776 is out of range");
}

// io.stdout is a full userdata made by Lua's own io library, so being a userdata is not enough:
// its payload must not be read as a HostObject.
TEST_F(HostObjectsTest, ForeignUserdataIsNoHostObject) {
  EXPECT_EQ(ErrorOf("gadget.Add(io.stdout, 1)"),
            "test.lua:1: Gadget.Add needs a host object as self (call it with ':'), got userdata");
  EXPECT_EQ(ErrorOf("host.get(io.stdout, 'count')"),
            "test.lua:1: expected a host object, a host type or a type name, got userdata");
}

TEST_F(HostObjectsTest, WrongArgumentsAreLuaErrorsAtTheScriptsLine) {
  struct Case {
    const char* call;
    const char* error;
  };
  // With the wrong count the error names the number of arguments; with the right count but no
  // matching overload it lists the Lua types given. Calling with '.' puts 1 where self belongs,
  // hence the hint about ':'.
  const Case cases[] = {
      {"gadget:Add(1, 2, 3)", "test.lua:1: no overload of Gadget.Add takes 3 arguments"},
      {"gadget:Sum('x')", "test.lua:1: argument 1 of Gadget.Sum: expected list, got string"},
      {"gadget:Add({})", "test.lua:1: no overload of Gadget.Add accepts (table)"},
      {"gadget.Add(1)",
       "test.lua:1: Gadget.Add needs a host object as self (call it with ':'), "
       "got integer"},
      {"gadget.count = 'many'", "test.lua:1: value of Gadget.count: expected integer, got string"},
      {"gadget.missing = 1", "test.lua:1: Test.Gadget has no writable member 'missing'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.call;
}

// A host exception carries the prefix and no script position, unlike the binding's own argument
// errors. pcall receives the same text as a string.
TEST_F(HostObjectsTest, HostExceptionBecomesALuaErrorWithTheHostPrefix) {
  EXPECT_EQ(ErrorOf("gadget:Fail()"), "[host] gadget broke");
  EXPECT_EQ(One("local ok, err = pcall(gadget.Fail, gadget) return err"),
            Value("[host] gadget broke"));
  EXPECT_EQ(One("return gadget:Add(1)"), Value(4)) << "the state works on after the error";
}

TEST_F(HostObjectsTest, HostPrefixIsSettable) {
  lua::SetHostErrorPrefix("host exception: ");
  const std::string error = ErrorOf("gadget:Fail()");
  // The setter takes no environment, so the default is put back for later tests. The message is
  // captured beforehand and compared afterwards.
  lua::SetHostErrorPrefix(std::string(lua::kDefaultHostErrorPrefix));
  EXPECT_EQ(error, "host exception: gadget broke");
}

TEST_F(HostObjectsTest, StaticsConstructorsEnumsAndNestedTypes) {
  EXPECT_EQ(One("return Gadget.Twice(21)"), Value(42));
  EXPECT_EQ(One("Gadget.limit = 12 return Gadget.limit"), Value(12));
  EXPECT_EQ(Gadget::limit, 12);
  // limit is a static of the C++ class and outlives the fixture, so the 12 written by the script
  // must not leak into other tests.
  Gadget::limit = 10;
  EXPECT_EQ(One("return Gadget(5, 'new'):Add('?')"), Value("new?"));
  EXPECT_EQ(One("return Gadget().count"), Value(0));
  EXPECT_EQ(One("return Gadget.Make(4).count"), Value(4));
  // Enum values reach Lua as integers: Mode.On reads as 2, and assigning that 2 to the property
  // turns it back into the C++ enumerator.
  EXPECT_EQ(One("return Gadget.Mode.On"), Value(2));
  EXPECT_EQ(One("gadget.mode = Gadget.Mode.On return gadget.mode"), Value(2));
  EXPECT_EQ(gadget->mode(), Gadget::Mode::On);
  EXPECT_EQ(One("return Gadget.Part().size"), Value(1));
  EXPECT_EQ(One("return host.Test.Nothing"), Value());
  EXPECT_EQ(ErrorOf("Gadget.Twice('x')"),
            "test.lua:1: argument 1 of Gadget.Twice: expected integer, got string");
  EXPECT_EQ(ErrorOf("Gadget.Missing = 1"),
            "test.lua:1: Test.Gadget has no writable static member 'Missing'");
}

TEST_F(HostObjectsTest, EngineValueTypesCrossAsObjects) {
  // The square root of 1 + 4 + 4 is exactly 3, and 0.25 below has an exact binary form, so both
  // can be compared for equality.
  EXPECT_EQ(One("local v = host.engine.Vector3(1, 2, 2) return v.magnitude"), Value(3.0));
  EXPECT_EQ(One("local c = host.engine.Color(1, 0.5, 0, 1) c.g = 0.25 return c.g"), Value(0.25));
  EXPECT_EQ(One("return host.engine.Quaternion.Euler(0, 90, 0).w > 0"), Value(true));
}

TEST_F(HostObjectsTest, CollectedOwnedObjectsAreReleasedByTheTick) {
  // A weak pointer watches the object without owning it. The inner scope ends the life of `value`,
  // whose shared reference would otherwise keep the Gadget alive past the tick.
  std::weak_ptr<Gadget> made;
  {
    const Value value = One("return Gadget.Make(1)");
    made = reflect::SharedAs<Gadget>(value.AsObject());
  }
  // A full collection runs __gc, which only queues the release; the reference is dropped in Tick.
  env->DoString("collectgarbage()");
  EXPECT_FALSE(made.expired()) << "the release waits for the tick";
  env->Tick();
  EXPECT_TRUE(made.expired());
}

TEST_F(HostObjectsTest, ToStringNamesTheType) {
  EXPECT_EQ(One("return tostring(gadget):match('^Test.Gadget: ') ~= nil"), Value(true));
  EXPECT_EQ(One("return tostring(Gadget)"), Value("host type Test.Gadget"));
  // getmetatable answers with the metatable's __metatable field when there is one, so scripts get
  // the type name and not the table itself.
  EXPECT_EQ(One("return getmetatable(gadget)"), Value("Test.Gadget"));
}

// As a member of the derived class, the engine is built after the Lua environment and destroyed
// before it, so userdata can outlive the engine.
class DestroyedObjectTest : public HostObjectsTest {
 protected:
  engine::Engine engine;
};

// The name is read once while the object lives, so the later errors come from the destruction
// alone. The userdata itself stays usable for host.isnull and tostring.
TEST_F(DestroyedObjectTest, MemberAccessOnADestroyedObjectFailsClearly) {
  engine::GameObject* object = engine::GameObject::Create("doomed");
  SetGlobal("object", reflect::ToValueIn(object, registry));
  EXPECT_EQ(One("return object.name"), Value("doomed"));
  engine.DestroyImmediate(object);
  EXPECT_EQ(ErrorOf("return object.name"),
            "test.lua:1: attempt to read 'name' of a destroyed engine.GameObject");
  EXPECT_EQ(ErrorOf("object.name = 'x'"),
            "test.lua:1: attempt to write 'name' of a destroyed engine.GameObject");
  EXPECT_EQ(One("return host.isnull(object), host.isnull(nil), host.isnull(gadget)"), Value(true));
  EXPECT_EQ(One("return tostring(object):match('destroyed') ~= nil"), Value(true));
}

// The method is looked up while the object is alive, so the check at member access cannot catch
// this; the call has to test self again.
TEST_F(DestroyedObjectTest, MethodFetchedBeforeDestructionFailsWhenCalled) {
  engine::GameObject* object = engine::GameObject::Create("doomed");
  SetGlobal("object", reflect::ToValueIn(object, registry));
  env->DoString("SetActive = object.SetActive");
  engine.DestroyImmediate(object);
  EXPECT_EQ(ErrorOf("SetActive(object, false)"),
            "test.lua:1: attempt to call GameObject.SetActive on a destroyed engine.GameObject");
}

// The object reaches Lua by two routes, directly and through its transform's gameObject property,
// and both must end at one userdata.
TEST_F(DestroyedObjectTest, EngineObjectKeepsItsIdentity) {
  engine::GameObject* object = engine::GameObject::Create("kept");
  SetGlobal("a", reflect::ToValueIn(object, registry));
  SetGlobal("b", reflect::ToValueIn(object->transform(), registry));
  EXPECT_EQ(One("return rawequal(a, b.gameObject), b.gameObject.name"), Value(true));
}

// A host type with methods that work on the calling script's stack.
struct Ledger {
  // Everything the method sees, self first: what a raw method is handed.
  int Echo(lua_State* L) const { return lua_gettop(L); }
  // Leaves a value on the stack before throwing, so the error path has to cope with a stack that
  // is not as the call found it.
  int Fail(lua_State* L) const {
    lua_pushinteger(L, 1);
    throw std::runtime_error("ledger broke");
  }
  // Claims results it never pushed.
  int Overclaim(lua_State*) const { return 5; }
  lua_Integer base = 100;
};

// Lua works on the fixture's own `ledger`, so a change made from C++ shows in the next script
// call.
class RawMethodTest : public lua_test::GadgetEnvTest {
 protected:
  RawMethodTest() {
    reflect::Class<Ledger>("Test.Ledger", registry)
        .Field("base", &Ledger::base)
        .RawMethod("Echo", &Ledger::Echo)
        .RawMethod("Total",
                   [](Ledger& ledger, lua_State* L) {
                     // Self is in slot 1, so the script's first argument is in slot 2.
                     lua_pushinteger(L, ledger.base + luaL_checkinteger(L, 2));
                     // The sum is already pushed, so one is taken off to count self and the
                     // arguments: Total(5) has self, 5 and 105 on the stack and answers 105 and 2.
                     lua_pushinteger(L, lua_gettop(L) - 1);
                     return 2;
                   })
        .RawMethod("Fail", &Ledger::Fail)
        .RawMethod("Overclaim", &Ledger::Overclaim)
        // Its argument count and one more result.
        .StaticRawMethod("Count", [](lua_State* L) {
          // A static method has no self, so the top before the first push is the argument count
          // itself.
          lua_pushinteger(L, lua_gettop(L));
          lua_pushstring(L, "and more");
          return 2;
        });
    SetGlobal("ledger", reflect::ToValueIn(&ledger, registry));
  }

  Ledger ledger;
};

// Echo pushes nothing and claims the whole stack, so its results are exactly what it was handed.
// With 1, 'two' and nil that makes 4 including self; select('#') also counts the trailing nil.
TEST_F(RawMethodTest, GetsTheCallingStateWithSelfFirstAndAnswersWhatItPushed) {
  EXPECT_EQ(One("local a, b, c, d = ledger:Echo(1, 'two', nil) "
                "return rawequal(a, ledger) and b == 1 and c == 'two' and d == nil "
                "and select('#', ledger:Echo(1, 'two', nil)) == 4"),
            Value(true));
  EXPECT_EQ(One("return select('#', ledger:Echo())"), Value(1));
  EXPECT_EQ(One("return table.concat({ledger:Total(5)}, ',')"), Value("105,2"));
  ledger.base = 7;
  EXPECT_EQ(One("return ledger:Total(1, 'ignored')"), Value(8)) << "reads the object each call";
  EXPECT_EQ(One("local a, b = host.call(ledger, 'Echo', 3) return rawequal(a, ledger) and b"),
            Value(3))
      << "generic access hands the same stack, without the member's name";
}

TEST_F(RawMethodTest, AStaticOneGetsItsArgumentsFromTheFirstSlotAndAnswersSeveralResults) {
  EXPECT_EQ(One("return table.concat({host.Test.Ledger.Count(7, 'x')}, ',')"), Value("2,and more"));
  EXPECT_EQ(One("return table.concat({host.call('Test.Ledger', 'Count', 7)}, ',')"),
            Value("1,and more"))
      << "generic access hands the same stack, without the type and the member's name";
  EXPECT_EQ(One("return ledger.Count"), Value()) << "not an instance member";
}

TEST_F(RawMethodTest, FailuresBecomeLuaErrorsAndTheStateWorksOn) {
  struct Case {
    const char* call;
    const char* error;
  };
  // Overclaim returns 5 with only self on the stack, so the claimed count must be checked against
  // the stack. Lua leaves self out when numbering arguments of a ':' call, so slot 2 is reported
  // as #1.
  const Case cases[] = {
      {"ledger:Fail()", "[host] ledger broke"},
      {"ledger:Overclaim()",
       "[host] Ledger.Overclaim answered 5 results with 1 values on the stack"},
      {"ledger:Total('x')", "test.lua:1: bad argument #1 to 'Total' (number expected, got string)"},
      {"ledger.Echo(5)",
       "test.lua:1: Ledger.Echo needs a host object as self (call it with ':'), got integer"},
      {"ledger.Echo(gadget)", "test.lua:1: expected Test.Ledger, got Test.Gadget"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.call;
  // Echo sees self and 1 only: the integer Fail pushed before it threw has not leaked into the
  // next call.
  EXPECT_EQ(One("local ok, err = pcall(ledger.Fail, ledger) return select('#', ledger:Echo(1))"),
            Value(2));
}

TEST_F(RawMethodTest, MemberPolicyHidesARawMethodOnEveryPath) {
  env->SetMemberPolicy("Test.Ledger", lua::MemberPolicy::AllBut({"Echo"}));
  EXPECT_EQ(One("return ledger.Echo == nil and ledger.Total ~= nil"), Value(true));
  EXPECT_EQ(ErrorOf("ledger:Echo()"), "test.lua:1: attempt to call a nil value (method 'Echo')");
  EXPECT_EQ(ErrorOf("host.call(ledger, 'Echo')"), "test.lua:1: Test.Ledger has no method 'Echo'");
  // Replaces the first policy after Echo was already looked up as hidden, so the remembered lookup
  // must be dropped for Echo to appear again. Self and two arguments make 3.
  env->SetMemberPolicy("Test.Ledger", lua::MemberPolicy::Only({"Echo"}));
  EXPECT_EQ(One("return select('#', ledger:Echo(1, 2)), ledger.Total"), Value(3));
}

}  // namespace

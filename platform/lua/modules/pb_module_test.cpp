/*
 * Runs Lua chunks against the pb module in a real Lua state and compares what they return, as text
 * with the values joined by "|". The fixture gives each test its own state with the test schema
 * already loaded; tests about loading itself open further states. Input bytes are built by hand
 * from small wire-format helpers, or come from libprotobuf's dynamic messages or a protoc process,
 * so that the module is measured against something other than itself. Bytes pass from C++ to a
 * chunk as Lua globals, which must be set before the chunk that reads them runs.
 */
#include "platform/lua/modules/pb_module.h"

#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/lua/modules/lua_test_state.h"

namespace lua {
namespace {

namespace protobuf = google::protobuf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A file that cannot be opened reads as an empty string, which also parses as a set with no files,
// so a successful ParseFromString does not prove that the path was right.
std::string ReadDescriptors() {
  std::ifstream file(DRAVEL_PB_TEST_DESCRIPTORS, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Pushes bytes as a global string of the state, for chunks to use.
void SetGlobalBytes(lua_State* L, const char* name, const std::string& bytes) {
  // The explicit length keeps zero bytes, which serialised messages contain freely; lua_pushstring
  // would stop at the first one.
  lua_pushlstring(L, bytes.data(), bytes.size());
  lua_setglobal(L, name);
}

// Seven bits go into each byte, lowest group first, with the high bit set while more follow. For
// 300 the low group is 44 (0x2c) and 2 remains, giving ac 02. The loop body runs before the test,
// so 0 still yields its one byte.
std::string Varint(uint64_t value) {
  std::string bytes;
  do {
    uint8_t byte = value & 0x7f;
    value >>= 7;
    // value has already been shifted here, so it holds what is left to write and decides the
    // continuation bit.
    bytes.push_back(static_cast<char>(value != 0 ? byte | 0x80 : byte));
  } while (value != 0);
  return bytes;
}

// Length-delimited field `tag` holding `body`.
std::string Delimited(char tag, const std::string& body) {
  // The tag is a single byte, which limits callers to field numbers up to 15. Delimited('\x12',
  // "ab") gives 12 02 61 62: field 2, wire type 2, length 2, then the body.
  return tag + Varint(body.size()) + body;
}

// A dravel.test.Node whose child field nests the given number of levels.
std::string NestedNodeBytes(int levels) {
  std::string bytes;
  // Nesting is built from the innermost message outwards because each length prefix needs its
  // finished body. Zero levels give an empty string, one gives 12 00, two give 12 02 12 00.
  for (int i = 0; i < levels; ++i) bytes = Delimited('\x12', bytes);
  return bytes;
}

// Fixture state shared by the tests: one Lua state, with the helper functions defined in the
// constructor and the schema loaded in SetUp. GoogleTest constructs a new fixture for each test,
// so globals and loaded files do not carry over from one test to the next.
class PbModuleTest : public ::testing::Test {
 protected:
  PbModuleTest() {
    SetGlobalBytes(lua.get(), "descriptors", ReadDescriptors());
    lua.Eval(kDeepEqualLua);
    // roundtrip turns a nil result into a Lua error, so a refusal shows up with its message
    // instead of as a nil index later. pruned tests for emptiness before it recurses: {a = {b =
    // {}}} becomes {a = {}}, which keeps a message that is present but holds nothing except empty
    // tables.
    lua.Eval(R"(
      -- A decoded table without the empty repeated and map tables that decode always gives.
      function pruned(t)
        if type(t) ~= "table" then return t end
        local copy = {}
        for k, v in pairs(t) do
          if type(v) ~= "table" or next(v) ~= nil then copy[k] = pruned(v) end
        end
        return copy
      end
      function roundtrip(name, t)
        local bytes, err = pb.encode(name, t)
        if not bytes then error(err) end
        local back, err2 = pb.decode(name, bytes)
        if not back then error(err2) end
        return back
      end)");
  }

  // Loading sits here rather than in the constructor because ASSERT macros need a function
  // returning void. A fatal failure in SetUp also keeps the test body from running against a pool
  // without the schema.
  void SetUp() override { ASSERT_EQ(Eval("return pb.load(descriptors)"), "true"); }

  std::string Eval(const std::string& chunk) { return lua.Eval(chunk); }

  LuaTestState lua{"pb", OpenPb};
};

// SetUp has already loaded this set, so this is the second load into the same pool. Identical
// files are accepted; a different file under a name already loaded is refused, which
// LoadRefusesBadSetsWithTheReason covers.
TEST_F(PbModuleTest, LoadingTheSameFilesAgainIsFine) {
  EXPECT_EQ(Eval("return pb.load(descriptors)"), "true");
}

// ReadDescriptors lists imported files before their importers, so reversing the set puts
// test_messages.proto ahead of the legacy_messages.proto it imports, and load has to find a
// workable order itself.
TEST_F(PbModuleTest, LoadTakesFilesInAnyOrder) {
  protobuf::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(ReadDescriptors()));
  std::reverse(set.mutable_file()->begin(), set.mutable_file()->end());
  // A new state is needed because the fixture's pool already holds these files, which would let
  // the load succeed whatever their order.
  LuaTestState fresh("pb", OpenPb);
  SetGlobalBytes(fresh.get(), "reversed", set.SerializeAsString());
  // Empty bytes are a valid message when no field is required, so decoding them shows that the
  // type is really in the pool.
  EXPECT_EQ(fresh.Eval("return pb.load(reversed), pb.decode('dravel.test.Item', '') ~= nil"),
            "true|true");
}

TEST_F(PbModuleTest, LoadRefusesBadSetsWithTheReason) {
  protobuf::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(ReadDescriptors()));
  // Holds just the importing file, so its dependency can be found neither in the set nor in the
  // fresh pool.
  protobuf::FileDescriptorSet withoutImport;
  for (const auto& file : set.file()) {
    if (file.name() == "test_messages.proto") *withoutImport.add_file() = file;
  }
  protobuf::FileDescriptorSet conflicting;
  protobuf::FileDescriptorProto* changed = conflicting.add_file();
  for (const auto& file : set.file()) {
    if (file.name() == "legacy_messages.proto") *changed = file;
  }
  // The file keeps its name but one field is renamed, which makes it a conflict with the version
  // loaded earlier and not a harmless reload.
  changed->mutable_message_type(0)->mutable_field(0)->set_name("renamed");

  // The order of the loads below matters. The refused ones come first, so the good load also
  // proves that a failed attempt leaves the pool usable, and the conflicting set can clash only
  // once the real legacy_messages.proto is in.
  LuaTestState fresh("pb", OpenPb);
  SetGlobalBytes(fresh.get(), "without_import", withoutImport.SerializeAsString());
  SetGlobalBytes(fresh.get(), "conflicting", conflicting.SerializeAsString());
  SetGlobalBytes(fresh.get(), "descriptors", ReadDescriptors());
  // Both bytes have the continuation bit set, so the first tag never ends and parsing fails before
  // any file is looked at.
  EXPECT_EQ(fresh.Eval("return pb.load('\\xff\\xff')"),
            "nil|pb.load: bytes are not a serialised google.protobuf.FileDescriptorSet");
  EXPECT_THAT(fresh.Eval("return pb.load(without_import)"),
              StartsWith("nil|pb.load: test_messages.proto: "));
  EXPECT_THAT(fresh.Eval("return pb.load(without_import)"), HasSubstr("legacy_messages.proto"));
  EXPECT_EQ(fresh.Eval("return pb.load(descriptors)"), "true");
  EXPECT_THAT(fresh.Eval("return pb.load(conflicting)"),
              StartsWith("nil|pb.load: legacy_messages.proto: "));
}

// Most values sit at an end of their type's range. u64 = -1 stands for 2^64 - 1, and blob holds a
// zero byte and bytes that are not UTF-8. maybe = 0 survives because that field tracks presence;
// the other fields avoid zero, which would be missing from the decoded table and break the
// comparison.
TEST_F(PbModuleTest, EveryScalarKindRoundTrips) {
  EXPECT_EQ(Eval(R"(
    local t = {
      i32 = -2147483648, i64 = math.mininteger, u32 = 4294967295, u64 = -1,
      s32 = 2147483647, s64 = math.maxinteger, f32 = 4294967295, f64 = math.mininteger,
      sf32 = -1, sf64 = math.mininteger, fl = 1.5, db = 0.1, flag = true,
      text = "h\u{e9}llo \u{1F600}", blob = "\0\255\1", rarity = 5, maybe = 0,
    }
    local back = roundtrip("dravel.test.Scalars", t)
    return same(back, t), math.type(back.db), math.type(back.i32))"),
            "true|float|integer");
}

// 0.1 has no exact binary form, so storing it as a float changes it. string.pack("f") does the
// same rounding and gives the expected value, and the second check makes sure the field did not
// simply keep the double.
TEST_F(PbModuleTest, FloatFieldsCarrySinglePrecision) {
  EXPECT_EQ(Eval(R"(
    local back = roundtrip("dravel.test.Scalars", {fl = 0.1})
    return back.fl == string.unpack("f", string.pack("f", 0.1)), back.fl ~= 0.1)"),
            "true|true");
}

// Lua integers are signed 64-bit; unsigned 64-bit values above 2^63 - 1 travel as the wrapped
// negative integer. The bytes must match libprotobuf's own for the same value.
TEST_F(PbModuleTest, SixtyFourBitExtremesMatchLibprotobufBytes) {
  protobuf::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(ReadDescriptors()));
  // This pool is separate from the module's, so the reference bytes do not depend on the code
  // under test. The factory is declared after the pool it points to and is therefore destroyed
  // before it.
  protobuf::DescriptorPool pool;
  // BuildFile fails on a file whose imports are not built yet; the loop relies on the set listing
  // imports first.
  for (const auto& file : set.file()) ASSERT_NE(pool.BuildFile(file), nullptr);
  protobuf::DynamicMessageFactory factory(&pool);
  const protobuf::Descriptor* scalars = pool.FindMessageTypeByName("dravel.test.Scalars");

  using Setter = std::function<void(protobuf::Message&, const protobuf::FieldDescriptor*)>;
  struct Case {
    const char* field;
    const char* lua;
    Setter set;
  };
  // Reflection groups fields by C++ type, so this one setter serves int64, sint64 and sfixed64;
  // the descriptor then decides between plain varint, zigzag and fixed encoding. setU64 does the
  // same for uint64 and fixed64.
  const auto set64 = [](int64_t v) -> Setter {
    return [v](protobuf::Message& m, const protobuf::FieldDescriptor* f) {
      m.GetReflection()->SetInt64(&m, f, v);
    };
  };
  const auto setU64 = [](uint64_t v) -> Setter {
    return [v](protobuf::Message& m, const protobuf::FieldDescriptor* f) {
      m.GetReflection()->SetUInt64(&m, f, v);
    };
  };
  const int64_t min = std::numeric_limits<int64_t>::min();
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The unsigned rows pair a Lua integer with the unsigned value of the same 64 bits: -1 is 2^64 -
  // 1, and math.mininteger, which is -2^63, becomes 2^63.
  const Case cases[] = {
      {"i64", "math.mininteger", set64(min)},
      {"i64", "math.maxinteger", set64(max)},
      {"s64", "math.mininteger", set64(min)},
      {"sf64", "math.maxinteger", set64(max)},
      {"u64", "-1", setU64(std::numeric_limits<uint64_t>::max())},
      {"u64", "math.mininteger", setU64(uint64_t{1} << 63)},
      {"f64", "-1", setU64(std::numeric_limits<uint64_t>::max())},
      {"f64", "math.maxinteger", setU64(static_cast<uint64_t>(max))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.lua);
    // A message made from a factory prototype must be gone before the factory is, which the scope
    // of the loop body ensures.
    std::unique_ptr<protobuf::Message> reference(factory.GetPrototype(scalars)->New());
    c.set(*reference, scalars->FindFieldByName(c.field));
    SetGlobalBytes(lua.get(), "expected", reference->SerializeAsString());
    // Both directions are checked separately against the reference bytes, so an encoder and a
    // decoder that share the same mistake cannot cancel each other out.
    std::string chunk = std::string("local value = ") + c.lua +
                        "\nlocal bytes = pb.encode('dravel.test.Scalars', {" + c.field +
                        " = value})\nreturn bytes == expected, " +
                        "pb.decode('dravel.test.Scalars', expected)." + c.field + " == value";
    EXPECT_EQ(Eval(chunk), "true|true");
  }
}

// The two enums differ in kind. dravel.test.Rarity is open, so the undeclared 42 passes through,
// while dravel.legacy.Tier is closed and encode refuses 9. Names are accepted on encode, but
// decode gives the number back. Each Badge carries a title because that field is required.
TEST_F(PbModuleTest, EnumsAreIntegersAndTakeValueNames) {
  EXPECT_EQ(Eval(R"(
    local by_name = roundtrip("dravel.test.Item", {rarity = "RARITY_LEGENDARY"})
    local unknown = roundtrip("dravel.test.Item", {rarity = 42})
    local closed = roundtrip("dravel.legacy.Badge", {title = "t", tier = 2})
    return by_name.rarity, unknown.rarity, closed.tier)"),
            "5|42|2");
  EXPECT_EQ(Eval("return pb.encode('dravel.legacy.Badge', {title = 't', tier = 9})"),
            "nil|pb.encode: field 'tier': no value 9 in enum 'dravel.legacy.Tier'");
  EXPECT_EQ(Eval("return pb.encode('dravel.test.Item', {rarity = 'EPIC'})"),
            "nil|pb.encode: field 'rarity': no value 'EPIC' in enum 'dravel.test.Rarity'");
}

// Decode adds an empty table for each unset repeated or map field, such as tags in the second bag
// entry, so the result has to be pruned before it can equal the input. The #back.bag[2].tags value
// of 0 looks at that table before pruning. Map keys cover strings, both booleans and integers up
// to math.maxinteger.
TEST_F(PbModuleTest, NestedRepeatedAndMapFieldsRoundTrip) {
  EXPECT_EQ(Eval(R"(
    local player = {
      uid = 42, nickname = "\u{6771}\u{4eac}",
      bag = {{id = 1, name = "Potion", tags = {1, 2, 3}}, {id = 2, rarity = 1}},
      counters = {kills = 10, deaths = 3},
      equipped = {[math.maxinteger] = {id = 9, name = "Helm"}, [-1] = {id = 8}},
      switches = {[true] = "on", [false] = "off"},
      best = {id = 3}, titles = {"a", "b"}, scores = {1.5, -2.25},
      coupon = "XMAS", badge = {title = "Founder", level = 7},
    }
    local back = roundtrip("dravel.test.Player", player)
    return same(pruned(back), player), #back.bag[2].tags, back.equipped[math.maxinteger].name)"),
            "true|0|Helm");
}

// The keys are sorted because pairs gives no fixed order. Taking #v of each value also raises an
// error if a number or boolean turns up in the empty message. In zeros, i32 and text lack
// presence, so their defaults vanish, whereas maybe tracks presence and keeps its 0.
TEST_F(PbModuleTest, DecodeGivesFieldsPresentAndAlwaysRepeatedAndMapTables) {
  EXPECT_EQ(Eval(R"(
    local empty = pb.decode("dravel.test.Player", "")
    local keys = {}
    for k, v in pairs(empty) do keys[#keys + 1] = k .. "#" .. #v end
    table.sort(keys)
    local zeros = roundtrip("dravel.test.Scalars", {i32 = 0, text = "", maybe = 0})
    local badge = pb.decode("dravel.legacy.Badge", pb.encode("dravel.legacy.Badge", {title = ""}))
    return table.concat(keys, ","), zeros.i32, zeros.text, zeros.maybe, badge.level)"),
            "bag#0,counters#0,equipped#0,scores#0,switches#0,titles#0|nil|nil|0|nil");
}

TEST_F(PbModuleTest, UnknownMessageNamesAreRefused) {
  EXPECT_EQ(Eval("return pb.encode('dravel.test.Nope', {})"),
            "nil|pb.encode: unknown message type 'dravel.test.Nope'");
  EXPECT_EQ(Eval("return pb.decode('Item', '')"), "nil|pb.decode: unknown message type 'Item'");
  // A leading dot marks a fully qualified name and is accepted here. Lua's \8\7 are decimal
  // escapes: tag 8 is field 1 as a varint, and its value is 7.
  EXPECT_EQ(Eval("return pb.decode('.dravel.test.Item', '\\8\\7').id"), "7");
}

TEST_F(PbModuleTest, TruncatedAndHostileBytesGiveNilAndAMessage) {
  struct Case {
    const char* what;
    const char* message;
    std::string bytes;
  };
  // Some literals are split because a C++ hex escape takes in every hex digit that follows, so
  // "\x05ab" would be a single escape. The tag zero case passes its length since the zero byte
  // would otherwise end the string. The huge length decodes to 2^32 - 1 with two bytes behind it,
  // and 0x0c and 0x0b are the end and start of a group for field 1.
  const Case cases[] = {
      {"truncated varint", "dravel.test.Item", "\x08\x80"},
      {"length past the end", "dravel.test.Item",
       "\x12\x05"
       "ab"},
      {"huge length", "dravel.test.Item",
       "\x12\xff\xff\xff\xff\x0f"
       "ab"},
      {"eleven-byte varint", "dravel.test.Item", "\x08" + std::string(10, '\xff') + "\x01"},
      {"tag zero", "dravel.test.Item", std::string("\x00\x01", 2)},
      {"end group at top level", "dravel.test.Item", "\x0c"},
      {"group never ended", "dravel.test.Item", "\x0b\x08\x01"},
      {"truncated fixed64", "dravel.test.Scalars", "\x41\x01\x02"},
      {"nesting past the limit", "dravel.test.Node", NestedNodeBytes(kPbMaxNesting + 50)},
      {"deep garbage", "dravel.test.Node", std::string(5000, '\x12')},
      {"invalid UTF-8 in a string", "dravel.test.Item", "\x12\x01\xff"},
  };
  // Each case expects the same text: a failed parse gives no cause, so the message lists the
  // possible ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGlobalBytes(lua.get(), "hostile", c.bytes);
    EXPECT_EQ(Eval(std::string("return pb.decode('") + c.message + "', hostile)"),
              std::string("nil|pb.decode: bytes are not a valid '") + c.message +
                  "' (truncated, malformed or nested deeper than 100 levels)");
  }
  // These bytes parse, as field 2 holding 1, but title is absent. That check comes after parsing
  // and has its own message naming the field.
  EXPECT_EQ(Eval("return pb.decode('dravel.legacy.Badge', '\\16\\1')"),
            "nil|pb.decode: missing required fields: title");
}

// Runs protoc over the test schema with `input` on its standard input; true when it succeeds,
// with its standard output in `output`.
bool RunProtoc(const std::string& mode, const std::string& input, std::string* output = nullptr) {
  // Test cases run as processes of their own, side by side.
  const std::string files = ::testing::TempDir() + "pb_protoc_" + std::to_string(getpid());
  const std::string in = files + ".in";
  const std::string out = files + ".out";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before protoc opens it.
  std::ofstream(in, std::ios::binary) << input;
  // Error output is dropped because a refusal is an expected answer for some inputs; callers learn
  // of it from the return value. Types of legacy_messages.proto are reachable as well, since
  // test_messages.proto imports it.
  const std::string command = std::string(DRAVEL_PROTOC) + " " + mode + " -I " +
                              DRAVEL_PB_TEST_PROTO_DIR + " test_messages.proto < " + in + " > " +
                              out + " 2>/dev/null";
  const bool succeeded = std::system(command.c_str()) == 0;
  // The output is read even after a failed run, so it means something only together with a true
  // result.
  if (output != nullptr) {
    std::ifstream file(out, std::ios::binary);
    output->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return succeeded;
}

// protoc's own verdict on bytes as a message of the test schema: whether --decode parses them.
bool ProtocDecodes(const std::string& message, const std::string& bytes) {
  // The decoded text is not collected; the exit status alone is the verdict.
  return RunProtoc("--decode=" + message, bytes);
}

// protoc's bytes for a message given in text format.
std::string ProtocEncoded(const std::string& message, const std::string& text) {
  std::string bytes;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed run is recorded
  // here and the caller still gets whatever was written.
  EXPECT_TRUE(RunProtoc("--encode=" + message, text, &bytes)) << text;
  return bytes;
}

// A dravel.test.Node reached through the given steps: its bytes, the steps as a Lua list, the
// path to the innermost step, and the levels of messages below the top (a map entry is one).
struct NodeChain {
  std::string bytes;
  std::string steps;
  std::string path;
  int levels = 0;
};

// Steps: "child", "children" (element 1), "by_id" (key 1); "weights" ends the chain in an entry
// of a map of integers.
NodeChain Chain(const std::vector<std::pair<std::string, int>>& runs) {
  // Runs are first expanded to single steps: {{"by_id", 50}, {"child", 1}} becomes 51 steps, which
  // come to 50 * 2 + 1 = 101 levels.
  std::vector<std::string> steps;
  for (const auto& [step, count] : runs) steps.insert(steps.end(), count, step);
  NodeChain chain;
  // Bytes grow from the innermost step outwards, as each length prefix covers what it wraps; the
  // list of steps and the path are built front to back afterwards.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (*step == "child") {
      chain.bytes = Delimited('\x12', chain.bytes);
    } else if (*step == "children") {
      chain.bytes = Delimited('\x1a', chain.bytes);
    } else if (*step == "by_id") {
      // A map entry is a message of its own, with the key as field 1 (08 01) and the value as
      // field 2 (12), wrapped in field 4 of the Node. That is why this step adds two levels.
      chain.bytes = Delimited('\x22', "\x08\x01" + Delimited('\x12', chain.bytes));
    } else {
      // The entry holds the integers 1 and 1 and has no room for a nested Node, so bytes built so
      // far are replaced. The step therefore has to be the last of a chain.
      chain.bytes = Delimited('\x2a', "\x08\x01\x10\x01");
    }
    chain.levels += *step == "by_id" ? 2 : 1;
  }
  for (const std::string& step : steps) {
    chain.steps += (chain.steps.empty() ? "{'" : ", '") + step + "'";
    if (!chain.path.empty()) chain.path += ".";
    chain.path += step == "child" ? step : step + "[1]";
  }
  chain.steps += "}";
  return chain;
}

TEST_F(PbModuleTest, NestingLimitIsProtocsOnEncodeAndDecode) {
  const int limit = kPbMaxNesting;
  // The cases come in pairs, one at exactly 100 levels and one at 101. The last four show that map
  // entries count: 50 by_id steps already use up the limit, and a map of integers takes the level
  // below 99 children.
  const std::vector<std::pair<std::string, int>> cases[] = {
      {{"child", limit}},
      {{"child", limit + 1}},
      {{"children", limit}},
      {{"children", limit + 1}},
      {{"by_id", limit / 2}},
      {{"by_id", limit / 2}, {"child", 1}},
      {{"child", limit - 1}, {"weights", 1}},
      {{"child", limit}, {"weights", 1}},
  };
  // Builds as a Lua table the same message that Chain writes as bytes, so the two can be compared.
  // As there, weights must end the list, because the table made for it is not attached to
  // anything.
  lua.Eval(R"(
    function chain(steps)
      local root = {}
      local node = root
      for _, step in ipairs(steps) do
        local inner = {}
        if step == "child" then node.child = inner
        elseif step == "children" then node.children = {inner}
        elseif step == "by_id" then node.by_id = {[1] = inner}
        else node.weights = {[1] = 1} end
        node = inner
      end
      return root
    end)");
  for (const auto& runs : cases) {
    const NodeChain chain = Chain(runs);
    const std::string what = runs.front().first + " x" + std::to_string(runs.front().second) +
                             (runs.size() > 1 ? " then " + runs.back().first : "");
    SCOPED_TRACE(what + ", levels below the top: " + std::to_string(chain.levels));
    const bool accepted = chain.levels <= limit;
    // protoc is asked first: if its limit were elsewhere, the expectation itself would be wrong,
    // and checking the module against it would tell nothing.
    ASSERT_EQ(ProtocDecodes("dravel.test.Node", chain.bytes), accepted);
    SetGlobalBytes(lua.get(), "nested", chain.bytes);
    const std::string run = "local encoded, err = pb.encode('dravel.test.Node', chain(" +
                            chain.steps +
                            "))\nlocal decoded, derr = pb.decode('dravel.test.Node', nested)\n";
    if (accepted) {
      EXPECT_EQ(Eval(run + "return encoded == nested, pb.decode('dravel.test.Node', encoded) ~= "
                           "nil, decoded ~= nil"),
                "true|true|true");
      continue;
    }
    // Encode walks the table itself and can name the step that goes too deep. Decode has just the
    // failed parse to go by, so its message stays general.
    EXPECT_EQ(Eval(run + "return encoded, err, decoded, derr"),
              "nil|pb.encode: field '" + chain.path + "': messages nested deeper than " +
                  std::to_string(limit) +
                  " levels|nil|pb.decode: bytes are not a valid 'dravel.test.Node' (truncated, "
                  "malformed or nested deeper than 100 levels)");
  }
}

TEST_F(PbModuleTest, WrongLuaTypesInEncodeNameTheField) {
  struct Case {
    const char* table;
    const char* message;
  };
  // Paths use Lua's own indexes, so bag[1] is the first element, and string keys appear quoted.
  // 2^63 is a float in Lua and too large for an integer, while 2147483648 is an integer one past
  // the int32 maximum. Numbers are not converted to strings as Lua's own functions would do, hence
  // the refusal of titles[2]. A bad map key is reported under its entry's path.
  const Case cases[] = {
      {"{uid = 'x'}", "field 'uid': expected an integer, got string"},
      {"{bag = {{id = 1.5}}}",
       "field 'bag[1].id': expected an integer, got a number with a fraction or out of range"},
      {"{best = {id = 2^63}}",
       "field 'best.id': expected an integer, got a number with a "
       "fraction or out of range"},
      {"{best = {id = 2147483648}}", "field 'best.id': integer 2147483648 out of range for int32"},
      {"{bag = 5}", "field 'bag': expected a table (a sequence), got number"},
      {"{bag = {1}}", "field 'bag[1]': expected a table, got number"},
      {"{titles = {'a', 2}}", "field 'titles[2]': expected a string, got number"},
      {"{counters = {x = 'y'}}", "field 'counters[\"x\"]': expected an integer, got string"},
      {"{counters = {[1] = 2}}", "field 'counters[1]': expected a string, got number"},
      {"{equipped = {[1] = {id = 'no'}}}",
       "field 'equipped[1].id': expected an integer, got string"},
      {"{switches = {[true] = false}}",
       "field 'switches[<boolean>]': expected a string, got boolean"},
      {"{scores = {1, 'x'}}", "field 'scores[2]': expected a number, got string"},
      {"{nickname = '\\255'}",
       "field 'nickname': string is not valid UTF-8 (use a bytes field for binary data)"},
      {"{nope = 1}", "field 'nope': no such field in message 'dravel.test.Player'"},
      {"{badge = {title = true}}", "field 'badge.title': expected a string, got boolean"},
      {"{badge = {}}", "missing required fields: badge.title"},
      {"{[1] = 2}",
       "message 'dravel.test.Player' has a key of type number; field names are strings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(Eval(std::string("return pb.encode('dravel.test.Player', ") + c.table + ")"),
              std::string("nil|pb.encode: ") + c.message);
  }
  // The order in which Lua walks a table is unspecified, so the refusal may name either gold or
  // coupon. The checks cover just the parts of the message that do not depend on it.
  EXPECT_THAT(Eval("return pb.encode('dravel.test.Player', {gold = 1, coupon = 'x'})"),
              StartsWith("nil|pb.encode: field '"));
  EXPECT_THAT(Eval("return pb.encode('dravel.test.Player', {gold = 1, coupon = 'x'})"),
              HasSubstr("oneof 'reward' already holds field"));
  // A wrong argument type is a mistake in the calling script and raises a Lua error, unlike bad
  // contents, which come back as nil and a message.
  EXPECT_EQ(Eval("return pb.encode('dravel.test.Player', 5)"),
            "error: test:1: bad argument #2 to 'encode' (table expected, got number)");
  EXPECT_EQ(Eval("return pb.decode('dravel.test.Player', {})"),
            "error: test:1: bad argument #2 to 'decode' (string expected, got table)");
}

// Extensions are keyed by their full name; the bytes are protoc's for the same message.
TEST_F(PbModuleTest, ExtensionsEncodeAsProtocDoesAndDecodeByFullName) {
  struct Case {
    const char* table;
    const char* text;
  };
  const Case cases[] = {
      {"{plain = 1, ['dravel.legacy.count'] = 5}", "plain: 1 [dravel.legacy.count]: 5"},
      {"{['dravel.legacy.offset'] = math.mininteger}",
       "[dravel.legacy.offset]: -9223372036854775808"},
      {"{['dravel.legacy.label'] = 'h\\u{e9}', ['dravel.legacy.rank'] = 2}",
       "[dravel.legacy.label]: \"h\\303\\251\" [dravel.legacy.rank]: TIER_SILVER"},
      {"{['dravel.legacy.weight'] = 1.5}", "[dravel.legacy.weight]: 1.5"},
      {"{['dravel.legacy.marks'] = {1, 2, 300}, ['dravel.legacy.notes'] = {'a', 'b'}}",
       "[dravel.legacy.marks]: [1, 2, 300] [dravel.legacy.notes]: ['a', 'b']"},
      {"{['dravel.legacy.badge'] = {title = 't'}, "
       "['dravel.legacy.badges'] = {{title = 'u', level = 3}, {title = 'v'}}}",
       "[dravel.legacy.badge] { title: 't' } "
       "[dravel.legacy.badges] { title: 'u' level: 3 } [dravel.legacy.badges] { title: 'v' }"},
      {"{['dravel.legacy.inner'] = {plain = 2, ['dravel.legacy.count'] = 1}}",
       "[dravel.legacy.inner] { plain: 2 [dravel.legacy.count]: 1 }"},
      {"{['dravel.legacy.crest'] = {stars = 3}}", "[dravel.legacy.crest] { stars: 3 }"},
      {"{['dravel.legacy.Holder.flagged'] = false}", "[dravel.legacy.Holder.flagged]: false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    SetGlobalBytes(lua.get(), "expected", ProtocEncoded("dravel.legacy.Extendable", c.text));
    // An encode failure returns its message in place of the two booleans, so the mismatch shows
    // the reason.
    EXPECT_EQ(Eval(std::string("local t = ") + c.table + R"(
      local bytes, err = pb.encode("dravel.legacy.Extendable", t)
      if not bytes then return err end
      local back = pb.decode("dravel.legacy.Extendable", expected)
      return bytes == expected, same(pruned(back), t))"),
              "true|true");
  }
  // Unset repeated extensions decode to empty tables and unset singular ones stay absent, the same
  // as for ordinary fields.
  EXPECT_EQ(Eval(R"(
    local back = roundtrip("dravel.legacy.Extendable", {["dravel.legacy.rank"] = "TIER_BRONZE"})
    return back["dravel.legacy.rank"], #back["dravel.legacy.marks"], #back["dravel.legacy.badges"],
           back["dravel.legacy.count"])"),
            "1|0|0|nil");
}

TEST_F(PbModuleTest, ExtensionKeysMustExtendTheMessage) {
  struct Case {
    const char* message;
    const char* table;
    const char* error;
  };
  // A key that matches no extension is quoted as it was written; once found, an extension appears
  // in parentheses in the path. Unlike message names, keys take no leading dot. Indexes differ
  // between the two kinds of message: marks[2] counts from one as Lua does, while the badges[1]
  // lacking a title is the second element, since the list of missing fields counts from zero.
  const Case cases[] = {
      {"dravel.legacy.Extendable", "{['dravel.legacy.nope'] = 1}",
       "field 'dravel.legacy.nope': no such field in message 'dravel.legacy.Extendable'"},
      {"dravel.legacy.Extendable", "{['.dravel.legacy.count'] = 1}",
       "field '.dravel.legacy.count': no such field in message 'dravel.legacy.Extendable'"},
      {"dravel.legacy.Extendable", "{count = 1}",
       "field 'count': no such field in message 'dravel.legacy.Extendable'"},
      {"dravel.legacy.Badge", "{title = 't', ['dravel.legacy.count'] = 1}",
       "field 'dravel.legacy.count': no such field in message 'dravel.legacy.Badge'"},
      {"dravel.legacy.Extendable", "{['dravel.legacy.count'] = 'x'}",
       "field '(dravel.legacy.count)': expected an integer, got string"},
      {"dravel.legacy.Extendable", "{['dravel.legacy.rank'] = 9}",
       "field '(dravel.legacy.rank)': no value 9 in enum 'dravel.legacy.Tier'"},
      {"dravel.legacy.Extendable",
       "{['dravel.legacy.inner'] = {['dravel.legacy.marks'] = {1, 2.5}}}",
       "field '(dravel.legacy.inner).(dravel.legacy.marks)[2]': expected an integer, got a number "
       "with a fraction or out of range"},
      {"dravel.legacy.Extendable", "{['dravel.legacy.badges'] = {{title = 'a'}, {}}}",
       "missing required fields: (dravel.legacy.badges)[1].title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(Eval(std::string("return pb.encode('") + c.message + "', " + c.table + ")"),
              std::string("nil|pb.encode: ") + c.error);
  }
  // The badge is left without its required title on purpose; protoc still encodes such a message,
  // which gives decode complete, well-formed bytes to refuse.
  SetGlobalBytes(lua.get(), "missing",
                 ProtocEncoded("dravel.legacy.Extendable", "[dravel.legacy.badge] { level: 1 }"));
  EXPECT_EQ(Eval("return pb.decode('dravel.legacy.Extendable', missing)"),
            "nil|pb.decode: missing required fields: (dravel.legacy.badge).title");
}

// Encodes the same message type before and after the load. The first refusal must not be
// remembered for the type, or the extension would still be unknown once its file is in the pool.
TEST_F(PbModuleTest, ExtensionsOfALaterLoadedFileExtendLoadedMessages) {
  protobuf::FileDescriptorSet later;
  protobuf::FileDescriptorProto* file = later.add_file();
  file->set_name("later_messages.proto");
  file->set_package("dravel.later");
  // The import is not part of this set; it resolves against the file that SetUp put in the pool.
  file->add_dependency("legacy_messages.proto");
  protobuf::FieldDescriptorProto* score = file->add_extension();
  score->set_name("score");
  score->set_number(150);
  score->set_label(protobuf::FieldDescriptorProto::LABEL_OPTIONAL);
  score->set_type(protobuf::FieldDescriptorProto::TYPE_INT32);
  score->set_extendee(".dravel.legacy.Extendable");
  SetGlobalBytes(lua.get(), "later", later.SerializeAsString());
  // Loading twice also checks that a file with extensions can be repeated without a conflict.
  EXPECT_EQ(Eval(R"(
    local before = pb.encode("dravel.legacy.Extendable", {["dravel.later.score"] = 4})
    assert(pb.load(later) and pb.load(later))
    local back = roundtrip("dravel.legacy.Extendable", {["dravel.later.score"] = 4})
    return before, back["dravel.later.score"])"),
            "nil|4");
}

// A finite number that rounds to an infinity as a float is refused; infinities and NaN given as
// such, and numbers that merely lose precision or underflow, are not.
TEST_F(PbModuleTest, FloatFieldsRefuseFiniteNumbersBeyondTheirRange) {
  struct Number {
    const char* lua;
    const char* decoded;  // what decode gives back; nullptr when encode refuses
    const char* text;     // the number in the refusal
  };
  // The largest float is 0x1.fffffep127. 0x1.ffffffp127 lies exactly halfway between it and 2^128,
  // and the tie rounds to even, which is infinity, so it is refused. 0x1.fffffefffffffp127 is the
  // next double below that midpoint; it rounds down to the largest float and is accepted.
  const Number numbers[] = {
      {"1e39", nullptr, "1e+39"},
      {"-1e39", nullptr, "-1e+39"},
      {"2^128", nullptr, "3.4028236692094e+38"},
      {"0x1.ffffffp127", nullptr, "3.4028235677973e+38"},
      {"-0x1.ffffffp127", nullptr, "-3.4028235677973e+38"},
      {"math.maxinteger * 1e30", nullptr, "9.2233720368548e+48"},
      {"0x1.fffffefffffffp127", "0x1.fffffep127", nullptr},
      {"3.4028235e38", "0x1.fffffep127", nullptr},
      {"-3.4028235e38", "-0x1.fffffep127", nullptr},
      {"math.huge", "math.huge", nullptr},
      {"-math.huge", "-math.huge", nullptr},
      {"0/0", "0/0", nullptr},
      {"1e-50", "0.0", nullptr},
      {"math.maxinteger", "2.0^63", nullptr},
  };
  struct Field {
    const char* message;
    const char* table;  // V is the value
    const char* read;   // the value in the decoded table `back`
    const char* path;
  };
  // The range check has to hold wherever a float can occur: singular, repeated, map value, a field
  // without presence and an extension. The path column is how encode names that place.
  const Field fields[] = {
      {"dravel.legacy.Gauges", "{level = V}", "back.level", "level"},
      {"dravel.legacy.Gauges", "{levels = {1, V}}", "back.levels[2]", "levels[2]"},
      {"dravel.legacy.Gauges", "{by_name = {x = V}}", "back.by_name.x", "by_name[\"x\"]"},
      // A proto3 zero is absent from the decoded table.
      {"dravel.test.Scalars", "{fl = V}", "back.fl or 0.0", "fl"},
      {"dravel.legacy.Extendable", "{['dravel.legacy.weight'] = V}", "back['dravel.legacy.weight']",
       "(dravel.legacy.weight)"},
  };
  for (const Field& f : fields) {
    for (const Number& v : numbers) {
      SCOPED_TRACE(std::string(f.table) + " with V = " + v.lua);
      const std::string run = std::string("local V, want = ") + v.lua + ", " +
                              (v.decoded != nullptr ? v.decoded : "nil") +
                              "\nlocal bytes, err = pb.encode('" + f.message + "', " + f.table +
                              ")\n";
      if (v.decoded == nullptr) {
        EXPECT_EQ(Eval(run + "return bytes, err"), std::string("nil|pb.encode: field '") + f.path +
                                                       "': number " + v.text +
                                                       " out of range for float");
        continue;
      }
      // NaN differs from itself, so an equality test alone would fail the 0/0 row; the second half
      // accepts it when both sides are NaN.
      EXPECT_EQ(Eval(run + "if not bytes then return err end\nlocal back = pb.decode('" +
                     f.message + "', bytes)\nlocal got = " + f.read +
                     "\nreturn got == want or (got ~= got and want ~= want)"),
                "true");
    }
  }
  // The same number fits a double field, so the limit belongs to float fields and not to numbers
  // in general.
  EXPECT_EQ(Eval("return roundtrip('dravel.test.Scalars', {db = 1e39}).db"), "1e+39");
}

// A map entry with an integer key and the given value field bytes (none when empty).
std::string MoodEntry(int key, const std::string& value) {
  // MoodEntry(2, MoodValue(1)) gives 22 04 08 02 10 01: field 4, four bytes, key 2 in field 1,
  // value 1 in field 2.
  return Delimited('\x22', "\x08" + Varint(key) + value);
}

// The same in the map keyed by name.
std::string NamedMoodEntry(const std::string& name, const std::string& value) {
  return Delimited('\x2a', Delimited('\x0a', name) + value);
}

// Varint field `number` (up to 15) holding `value`.
std::string VarintField(int number, int64_t value) {
  // The wire type of a varint is 0, so the tag is just the number shifted. A negative value is
  // widened to 64 bits and takes ten bytes, which is how protobuf writes negative enum numbers.
  return static_cast<char>(number << 3) + Varint(static_cast<uint64_t>(value));
}

// The value of a map entry is field 2 of the entry message, whatever the type of the key.
std::string MoodValue(int64_t value) {
  return VarintField(2, value);
}

// A number a closed enum does not declare is left out, as generated code leaves it out (to the
// unknown fields): a singular field stays absent, an element or a map entry is dropped.
TEST_F(PbModuleTest, UndeclaredClosedEnumNumbersAreLeftOut) {
  struct Case {
    const char* what;
    const char* field;
    std::string bytes;
    const char* decoded;
  };
  // Normally a later entry with the same key replaces the earlier one, but a dropped entry must
  // not, so 2=1 survives a following 2=7. A value with the wrong wire type counts as not given and
  // leaves the default 0. In history the plain and packed elements 1, 7, 2, 7, 1 lose both sevens
  // and close up to 1, 2, 1.
  const Case cases[] = {
      {"declared value", "moods", MoodEntry(2, MoodValue(1)), "2=1"},
      {"zero given", "moods", MoodEntry(2, MoodValue(0)), "2=0"},
      {"no value on the wire", "moods", MoodEntry(2, ""), "2=0"},
      {"undeclared value", "moods", MoodEntry(2, MoodValue(7)), ""},
      {"undeclared negative value", "moods", MoodEntry(2, MoodValue(-1)), ""},
      {"among declared ones", "moods", MoodEntry(3, MoodValue(7)) + MoodEntry(4, MoodValue(2)),
       "4=2"},
      {"undeclared after a declared one of the same key", "moods",
       MoodEntry(2, MoodValue(1)) + MoodEntry(2, MoodValue(7)), "2=1"},
      {"declared after an undeclared one of the same key", "moods",
       MoodEntry(2, MoodValue(7)) + MoodEntry(2, MoodValue(2)), "2=2"},
      {"value of another wire type, skipped", "moods", MoodEntry(2, "\x12\x01x"), "2=0"},
      {"string keys", "moods_by_name",
       NamedMoodEntry("a", MoodValue(9)) + NamedMoodEntry("b", MoodValue(1)), "b=1"},
      {"singular field", "mood", VarintField(6, 7), "nil"},
      {"singular field, declared", "mood", VarintField(6, 2), "2"},
      {"repeated field, plain and packed", "history",
       VarintField(7, 1) + VarintField(7, 7) + VarintField(7, 2) + Delimited('\x3a', "\x07\x01"),
       "1=1,2=2,3=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGlobalBytes(lua.get(), "wire", c.bytes);
    // assert turns a refused decode into an error that carries its message. Tables become sorted
    // key=value pairs so that the order of pairs does not matter, and an empty table gives an
    // empty string, unlike an absent field, which gives "nil".
    EXPECT_EQ(Eval(std::string("local value = assert(pb.decode('dravel.legacy.Gauges', wire)).") +
                   c.field + R"(
      if type(value) ~= "table" then return tostring(value) end
      local entries = {}
      for k, v in pairs(value) do entries[#entries + 1] = k .. "=" .. v end
      table.sort(entries)
      return table.concat(entries, ","))"),
              c.decoded);
  }
}

// The fixture's state has the schema and the second state loads nothing, so a pool shared between
// them would make the first decode succeed.
TEST_F(PbModuleTest, EachStateHasItsOwnPool) {
  LuaTestState other("pb", OpenPb);
  EXPECT_EQ(other.Eval("return pb.decode('dravel.test.Item', '')"),
            "nil|pb.decode: unknown message type 'dravel.test.Item'");
  EXPECT_EQ(Eval("return pb.decode('dravel.test.Item', '\\8\\3').id"), "3");
}

}  // namespace
}  // namespace lua

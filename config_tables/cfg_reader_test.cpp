/*
 * Checks configuration tables from the script's side: tables are built in memory, packed, loaded
 * by name from Lua, and their rows and lookups compared as text. A test writes its files first,
 * then calls PackAndStart, then runs chunks. In those chunks the Lua helper `load` goes through
 * CfgReader, and `describe` turns a row into one string that Run hands back. The fixture's log and
 * reference counts show what a failed or repeated load leaves behind. Globals set by one chunk
 * remain for the next within a test, as both run in the same script state.
 */
#include "config_tables/cfg_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_test_content.h"
#include "config_tables/cfg_table.h"
#include "config_tables/cfg_test_tables.h"
#include "config_tables/cfg_types_binding.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_error.h"

namespace Mox::Dravel {
namespace {

using testing::BuildTable;
using testing::TableContents;

// Lua helpers of the tests: a table's entries in key order, so a row reads as one string that
// shows every hole, nesting and the integer-or-float kind of each number ("1001" against
// "1001.0").
constexpr std::string_view kHelpers = R"(
function describe(value)
  if type(value) == "string" then return string.format("%q", value) end
  if type(value) ~= "table" then return tostring(value) end
  local keys = {}
  for key in pairs(value) do keys[#keys + 1] = key end
  table.sort(keys)
  local parts = {}
  for _, key in ipairs(keys) do parts[#parts + 1] = key .. "=" .. describe(value[key]) end
  return "{" .. table.concat(parts, ",") .. "}"
end
function load(name) return host.CfgReader.GetInstance():LoadCfgTable(name) end
)";

// Registers the table types once per process: the comma expression runs the registration while the
// static is initialised and yields true. Every fixture's script state then shares this registry.
reflect::Registry& CfgRegistry() {
  static reflect::Registry registry;
  static const bool registered = (RegisterCfgScriptTypes(registry), true);
  (void)registered;
  return registry;
}

// Tables packed with the real packer under "bytes/cfg/", the real catalogue started on them, and
// a script state over the table types.
class CfgScriptTest : public AssetContentTest {
 protected:
  // The helpers are loaded before the test body, so every chunk can call `load` and `describe`.
  CfgScriptTest() : env(CfgRegistry()) { env.DoString(kHelpers, "helpers.lua"); }

  // Files go under the same key that CfgLoader builds from the name, so `load(name)` finds them
  // once they are packed.
  void WriteTable(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    Write(Key(name), bytes);
  }
  static std::string Key(const std::string& name) { return "bytes/cfg/" + name + ".bytes"; }

  // The chunk's first result as text.
  std::string Run(std::string_view chunk) {
    const std::vector<reflect::Value> results = env.DoString(chunk, "test.lua");
    // A chunk that returns nothing gives its own text, so a forgotten `return` shows in the
    // failure message. Strings come back as they are, without the quotes that `describe` adds to
    // nested ones.
    if (results.empty()) return "no result";
    if (const std::string* text = results.front().GetIf<std::string>()) return *text;
    return results.front().Describe();
  }

  lua::LuaEnv env;
};

TEST_F(CfgScriptTest, RowCellsBecomeIntegersPoolStringsAndArrayTables) {
  // The cells 1001, 3 and 0 are read by column type: the integer itself, entry 3 of the strings
  // pool, which is "abc", and entry 0 of the arrays pool, which is {5, 6}.
  WriteTable("item", BuildTable({.colsType = {{1, 2, 3}},
                                 .stringsPool = {{"s0", "s1", "s2", "abc"}},
                                 .arrayintsPool = {{{5, 6}}},
                                 .rows = {{{1001, 3, 0}}}}));
  PackAndStart();
  // The metatable check shows that a row is a plain Lua table, not a wrapper around the table's
  // bytes.
  EXPECT_EQ(Run(R"(
    local row = load("item"):GetRow(1)
    return describe(row) .. (getmetatable(row) == nil and "" or " with a metatable"))"),
            R"({1=1001,2="abc",3={1=5,2=6}})");
}

TEST_F(CfgScriptTest, RowNumbersWithoutARowGiveNil) {
  WriteTable("two", BuildTable({.colsType = {{1}}, .rows = {{{10}, {20}}}}));
  // An empty row vector and an absent one are different files, and both must read as having no
  // rows.
  WriteTable("no_rows", BuildTable({.colsType = {{1}}, .rows = std::vector<std::vector<int>>{}}));
  WriteTable("rows_absent", BuildTable({.colsType = {{1}}}));
  PackAndStart();
  // With two rows, 0, 3 and -1 fall outside the range. The smallest integer would overflow if 1
  // were subtracted before the range test. Looking up the unknown id 99 gives 0, so its answer can
  // be passed straight to GetRow and yields nil.
  EXPECT_EQ(Run(R"(
    local t = load("two")
    local answers = {}
    for _, number in ipairs({0, 3, -1, math.mininteger, t:GetIndexById(99), 1, 2}) do
      answers[#answers + 1] = describe(t:GetRow(number))
    end
    return table.concat(answers, " "))"),
            "nil nil nil nil nil {1=10} {1=20}");
  EXPECT_EQ(Run(R"(return describe(load("no_rows"):GetRow(1)) .. " " ..
                           describe(load("rows_absent"):GetRow(1)))"),
            "nil nil");
}

TEST_F(CfgScriptTest, CellsWithoutAReadableTypeOrPoolEntryLeaveHoles) {
  struct Case {
    const char* name;
    TableContents contents;
    const char* row;
  };
  // In the first case, the fourth cell picks "s0", the fifth picks {7} and the eighth is the plain
  // 12, while the ninth has no column type. In "no_pools" the two pool cells become holes and the
  // integer stays at key 3. The last case has a pool with one empty array, which is a real value
  // and gives {} instead of a hole.
  const std::vector<Case> cases{
      // Codes 0 and 4 are never exposed; a string index past the pool, an array index below
      // it and a cell beyond the column types store nothing, and later cells keep their places.
      {"hidden_codes",
       {.colsType = {{1, 0, 4, 2, 3, 2, 3, 1}},
        .stringsPool = {{"s0"}},
        .arrayintsPool = {{{7}}},
        .rows = {{{7, 8, 9, 0, 0, 5, -1, 12, 11}}}},
       R"({1=7,4="s0",5={1=7},8=12})"},
      {"no_pools", {.colsType = {{2, 3, 1}}, .rows = {{{0, 0, 4}}}}, "{3=4}"},
      {"no_column_types", {.rows = {{{1, 2}}}}, "{}"},
      {"empty_array",
       {.colsType = {{3}},
        .arrayintsPool = std::vector<std::vector<std::int32_t>>(1),
        .rows = {{{0}}}},
       "{1={}}"},
  };
  // All cases are written before the single PackAndStart, so one catalogue serves them all.
  for (const Case& test : cases) WriteTable(test.name, BuildTable(test.contents));
  PackAndStart();
  for (const Case& test : cases) {
    EXPECT_EQ(Run("return describe(load('" + std::string(test.name) + "'):GetRow(1))"), test.row)
        << test.name;
  }
}

TEST_F(CfgScriptTest, IndexesFollowTheirFlagsAndKeepTheLastDuplicate) {
  struct Case {
    const char* name;
    TableContents contents;
    // Lookups on the table `t`, concatenated with spaces.
    const char* lookups;
    const char* answers;
  };
  // Rows 1 and 3 share id 5, so the later row wins and the lookup gives 3. Row 2 has no cells and
  // gets no id, yet it still counts, which puts id 6 at row 4.
  const std::vector<std::vector<std::int32_t>> rows{{5, 1}, {}, {5, 2}, {6}};
  // Stored mix values count rows from 0 and answers count from 1, so 'a' with value 1 gives 2. In
  // "integer_keys" the key 7 appears twice, with values 0 and 2, and the last one gives 3; its
  // string keys are ignored because the kind selects integers. When keys and values differ in
  // number the whole index is dropped, even for the keys that have a value.
  const std::vector<Case> cases{
      {"absent_flags",
       {.colsType = {{1, 1}},
        .keyOfMixIndex = {{"a", "b"}},
        .valueOfMixIndex = {{1, 0}},
        .rows = rows},
       "t:GetIndexById(5), t:GetIndexById(6), t:GetIndexById(0), t:GetRow(t:GetIndexById(5))[2], "
       "t:GetIndexByMix('a'), t:GetIndexByMix('b'), t:GetIndexByMix('c')",
       "3 4 0 2 2 1 0"},
      {"no_id_index", {.hasIdIndex = false, .rows = rows}, "t:GetIndexById(5)", "0"},
      {"integer_keys",
       {.mixIndexType = 1,
        .intkeyOfMixIndex = {{7, 8, 7}},
        .keyOfMixIndex = {{"a", "b", "c"}},
        .valueOfMixIndex = {{0, 1, 2}}},
       "t:GetIndexByMixInt(7), t:GetIndexByMixInt(8), t:GetIndexByMixInt(9), t:GetIndexByMix('a')",
       "3 2 0 0"},
      {"string_keys_one_longer",
       {.mixIndexType = 2, .keyOfMixIndex = {{"a", "b", "c"}}, .valueOfMixIndex = {{0, 1}}},
       "t:GetIndexByMix('a'), t:GetIndexByMix('b'), t:GetIndexByMix('c')",
       "0 0 0"},
      {"integer_keys_one_longer",
       {.mixIndexType = 1, .intkeyOfMixIndex = {{7, 8}}, .valueOfMixIndex = {{0}}},
       "t:GetIndexByMixInt(7), t:GetIndexByMixInt(8)",
       "0 0"},
      {"unknown_kind",
       {.mixIndexType = 3,
        .intkeyOfMixIndex = {{7}},
        .keyOfMixIndex = {{"a"}},
        .valueOfMixIndex = {{0}}},
       "t:GetIndexByMixInt(7), t:GetIndexByMix('a')",
       "0 0"},
  };
  for (const Case& test : cases) WriteTable(test.name, BuildTable(test.contents));
  PackAndStart();
  for (const Case& test : cases) {
    // The lookups are pasted into a Lua table and joined with spaces, so one string compares all
    // answers of a case.
    EXPECT_EQ(Run("local t = load('" + std::string(test.name) + "')\nreturn table.concat({" +
                  test.lookups + "}, ' ')"),
              test.answers)
        << test.name;
  }
}

std::vector<std::uint8_t> SoundTable() {
  // One row with the integer 1 and the string "abc", enough to have a row vector, a pool and a
  // string to damage.
  return BuildTable({.colsType = {{1, 2}}, .stringsPool = {{"abc"}}, .rows = {{{1, 0}}}});
}

// A sound table whose 4 bytes at `at(bytes)` (an offset or a length) point far past its end.
std::vector<std::uint8_t> Corrupted(std::size_t (*at)(const std::uint8_t* bytes)) {
  // Finds the place on an unharmed copy and then overwrites it with 1,048,576, far more than this
  // small table's size. memcpy writes the four bytes without assuming alignment.
  std::vector<std::uint8_t> bytes = SoundTable();
  const std::uint32_t farAway = 1u << 20;
  std::memcpy(bytes.data() + at(bytes.data()), &farAway, sizeof farAway);
  return bytes;
}

std::size_t OffsetOf(const std::uint8_t* bytes, const void* field) {
  // Both pointers must lie in the same buffer, as the result is their distance in bytes.
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(field) - bytes);
}

TEST_F(CfgScriptTest, DamagedFilesLoadAsMissingTables) {
  const std::vector<std::uint8_t> sound = SoundTable();
  // The cases break different things: the total size, the root offset stored at byte 0, and
  // lengths deep inside the data. The last two have an intact root, so only a check that follows
  // the offsets can find them.
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged{
      {"truncated", {sound.begin(), sound.begin() + std::ptrdiff_t(sound.size() / 2)}},
      {"empty", {}},
      {"root_past_the_end", Corrupted([](const std::uint8_t*) -> std::size_t { return 0; })},
      // A vector's or string's address is that of its length.
      {"string_longer_than_the_file", Corrupted([](const std::uint8_t* bytes) {
         // Overwrites the length stored in front of the characters of "abc".
         return OffsetOf(bytes, cfg::GetConfigTable(bytes)->strings_pool()->Get(0));
       })},
      {"rows_longer_than_the_file", Corrupted([](const std::uint8_t* bytes) {
         // Overwrites the number of rows, so the vector claims to run past the end of the file.
         return OffsetOf(bytes, cfg::GetConfigTable(bytes)->rows());
       })},
  };
  WriteTable("sound", sound);
  for (const auto& [name, bytes] : damaged) WriteTable(name, bytes);
  PackAndStart();
  // The unharmed table must load first; otherwise the nil answers below could come from a broken
  // setup.
  EXPECT_EQ(Run("return describe(load('sound'):GetRow(1))"), R"({1=1,2="abc"})");
  for (const auto& [name, bytes] : damaged) {
    EXPECT_EQ(Run("return describe(load('" + name + "'))"), "nil") << name;
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "Load cfg file[" + Key(name) + "] failed: not a valid table."))
        << name;
    EXPECT_EQ(Refs(Key(name)), 0u) << name << ": the bytes were read, so the asset is released";
  }
}

TEST_F(CfgScriptTest, MissingTableGivesNilAfterBothLogLinesAndKeepsTheFailedLoadsReference) {
  WriteTable("item", BuildTable({}));
  PackAndStart();
  // Neither step finds an asset, so LoadCfgFile logs its line and Loader adds its error. CfgTable
  // is never reached.
  EXPECT_EQ(Run("return describe(load('absent'))"), "nil");
  EXPECT_TRUE(log.Contains("LoadCfgFile: load bytes/cfg/absent.bytes failed!"));
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "Load cfg file[bytes/cfg/absent.bytes] failed."));
  // ReleaseAsset is called only after a successful copy, so the reference counted by the failed
  // load stays at 1. A damaged table differs: its bytes were read, and its count returns to 0.
  EXPECT_EQ(Refs(Key("absent")), 1u);
}

TEST_F(CfgScriptTest, EachLoadMakesANewTableAndTheSecondIsServedFromTheReleasedPool) {
  WriteTable("item", BuildTable({.colsType = {{1}}, .rows = {{{1}}}}));
  PackAndStart();
  // `first` is a global, so the table outlives this chunk and can be compared with the one from
  // the next load.
  EXPECT_EQ(Run("first = load('item') return describe(first:GetRow(1))"), "{1=1}");
  EXPECT_TRUE(Manager().IsPooled(Key("item")));
  EXPECT_EQ(Refs(Key("item")), 0u);
  // Remembered so that the second load can be shown to use the same loader object.
  const AssetLoader* pooled = Manager().FindLoader(Key("item"));

  EXPECT_EQ(Run("second = load('item') return tostring(rawequal(first, second))"), "false");
  EXPECT_EQ(Manager().FindLoader(Key("item")), pooled) << "revived from the pool, not made anew";
  EXPECT_TRUE(Manager().IsPooled(Key("item")));
  // Collecting the second table must leave the first readable, as each table owns its own copy of
  // the bytes.
  EXPECT_EQ(Run("second = nil collectgarbage() return describe(first:GetRow(1))"), "{1=1}");
}

TEST_F(CfgScriptTest, LoadingNewBytesIntoAHeldTableAddsToItsIndexesAndRefusesDamagedBytes) {
  WriteTable("item", BuildTable({.colsType = {{1}}, .rows = {{{1}, {2}}}}));
  PackAndStart();
  const std::vector<std::uint8_t> update = BuildTable({.colsType = {{1}}, .rows = {{{3}}}});
  // Built from a pair of iterators, so zero bytes inside the table survive on the way into the Lua
  // string.
  env.Global().RawSet("update", std::string(update.begin(), update.end()));
  // Ids 1 and 2 keep their old row numbers after the update, while id 3 is added as row 1. Rows
  // come from the new bytes alone, so row 1 is now {3} and row 2 is nil. The refused text leaves
  // the index in place, and id 3 still gives 1.
  EXPECT_EQ(Run(R"(
    local t = load("item")
    local loaded = t:Load(update)
    return table.concat({tostring(loaded), t:GetIndexById(1), t:GetIndexById(2),
                         t:GetIndexById(3), describe(t:GetRow(1)), describe(t:GetRow(2)),
                         tostring(t:Load("not a table")), t:GetIndexById(3)}, " "))"),
            "true 1 2 1 {1=3} nil false 1");
  // A table made by the script has no bytes yet: asking it for a row gives nil, and a later Load
  // makes it usable.
  EXPECT_EQ(Run(R"(
    local t = host.Mox.Dravel.CfgTable()
    local before = describe(t:GetRow(1))
    return before .. " " .. tostring(t:Load(update)) .. " " .. describe(t:GetRow(t:GetIndexById(3))))"),
            "nil true {1=3}");
}

// GetRow reads its row number as lua_tointeger does and pushes exactly one value, whatever
// else the script passes: no argument conversion stands between the script and the table.
TEST_F(CfgScriptTest, GetRowReadsTheScriptsStackAsTheRawMethodDoes) {
  WriteTable(
      "item",
      BuildTable({.colsType = {{1, 2}}, .stringsPool = {{"abc"}}, .rows = {{{1, 0}, {2, 0}}}}));
  PackAndStart();
  struct Case {
    const char* call;
    const char* answer;
  };
  // Values that do not convert to an integer, such as nil, no argument or 1.5, read as 0 and give
  // nil. The text '2' and the float 2.0 both convert to 2, and further arguments are ignored. The
  // last case reaches the method through host.call instead of the colon syntax.
  const Case cases[] = {
      {"t:GetRow(nil)", "1:nil"},
      {"t:GetRow()", "1:nil"},
      {"t:GetRow(1.5)", "1:nil"},
      {"t:GetRow('2')", R"(1:{1=2,2="abc"})"},
      {"t:GetRow(2.0)", R"(1:{1=2,2="abc"})"},
      {"t:GetRow(1, 'more', {})", R"(1:{1=1,2="abc"})"},
      {"host.call(t, 'GetRow', 2)", R"(1:{1=2,2="abc"})"},
  };
  for (const Case& test : cases) {
    // table.pack records how many values were pushed, so "1:nil" tells one pushed nil from no
    // result at all.
    EXPECT_EQ(Run(std::string("local t = load('item')\nlocal pushed = table.pack(") + test.call +
                  ")\nreturn pushed.n .. ':' .. describe(pushed[1])"),
              test.answer)
        << test.call;
  }
}

}  // namespace
}  // namespace Mox::Dravel

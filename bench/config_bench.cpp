// What a configuration table costs: every row of a 100,000-row table of 12 mixed columns read
// from Lua by GetRow, against a hand-written lua_CFunction pushing the same rows from values
// decoded beforehand with the raw C API; and the load of the table's file (verification and both
// indexes), with the verifier alone beside it.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench/ratio_reporter.h"
#include "config_tables/cfg_table.h"
#include "config_tables/cfg_types_binding.h"
#include "config_tables/schema/config_table_generated.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_function.h"
#include "platform/reflect/convert.h"

namespace {

using Mox::Dravel::CfgTable;

constexpr int kRows = 100'000;
// Seven integer columns, three string columns and two integer-array columns.
const std::vector<std::uint8_t> kColumnTypes{1, 2, 1, 3, 1, 2, 1, 1, 2, 3, 1, 1};
constexpr int kStrings = 2'000;
constexpr int kArrays = 500;
constexpr int kLongestArray = 6;

// The table as the content build writes it: ids in cell 0, cells pointing into the pools spread
// over them, and a string mix key per row.
std::vector<std::uint8_t> BuildTable() {
  flatbuffers::FlatBufferBuilder builder;
  std::vector<std::string> strings;
  for (int i = 0; i < kStrings; ++i) strings.push_back("item_name_" + std::to_string(i));
  std::vector<flatbuffers::Offset<cfg::ArrayInt>> arrays;
  for (int i = 0; i < kArrays; ++i) {
    std::vector<std::int32_t> array(static_cast<std::size_t>(i % (kLongestArray + 1)));
    for (std::size_t j = 0; j < array.size(); ++j) array[j] = i * 10 + static_cast<int>(j);
    arrays.push_back(cfg::CreateArrayInt(builder, builder.CreateVector(array)));
  }
  std::vector<flatbuffers::Offset<cfg::Row>> rows;
  std::vector<std::string> keys;
  std::vector<std::uint32_t> values;
  for (int row = 0; row < kRows; ++row) {
    std::vector<std::int32_t> cells;
    for (std::size_t column = 0; column < kColumnTypes.size(); ++column) {
      const int spread = row * 7 + static_cast<int>(column) * 13;
      switch (kColumnTypes[column]) {
        case 2:
          cells.push_back(spread % kStrings);
          break;
        case 3:
          cells.push_back(spread % kArrays);
          break;
        default:
          cells.push_back(column == 0 ? 1'000'000 + row : spread);
          break;
      }
    }
    rows.push_back(cfg::CreateRow(builder, builder.CreateVector(cells)));
    keys.push_back("key_" + std::to_string(row));
    values.push_back(static_cast<std::uint32_t>(row));
  }
  const auto table = cfg::CreateConfigTable(
      builder, builder.CreateVector(kColumnTypes), builder.CreateVectorOfStrings(strings),
      builder.CreateVector(arrays), true, 2, 0, builder.CreateVectorOfStrings(keys),
      builder.CreateVector(values), builder.CreateVector(rows));
  builder.Finish(table);
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

const std::vector<std::uint8_t>& TableBytes() {
  static const std::vector<std::uint8_t> bytes = BuildTable();
  return bytes;
}

// The reference's rows: the same cells already decoded into C++ values.
using DecodedCell = std::variant<std::monostate, std::int32_t, std::string, std::vector<int>>;
using DecodedRows = std::vector<std::vector<DecodedCell>>;

DecodedRows Decode(const CfgTable& table) {
  DecodedRows decoded(table.RowsLength());
  for (std::size_t n = 1; n <= table.RowsLength(); ++n) {
    const auto& cells = *table.RowAt(static_cast<lua_Integer>(n))->data();
    for (flatbuffers::uoffset_t j = 0; j < cells.size(); ++j) {
      const Mox::Dravel::CfgCell cell = table.CellOf(cells, j);
      switch (cell.kind) {
        case Mox::Dravel::CfgCell::Kind::Integer:
          decoded[n - 1].emplace_back(cell.integer);
          break;
        case Mox::Dravel::CfgCell::Kind::String:
          decoded[n - 1].emplace_back(cell.text->str());
          break;
        case Mox::Dravel::CfgCell::Kind::IntArray:
          decoded[n - 1].emplace_back(std::vector<int>(cell.array->begin(), cell.array->end()));
          break;
        case Mox::Dravel::CfgCell::Kind::Hidden:
          decoded[n - 1].emplace_back();
          break;
      }
    }
  }
  return decoded;
}

// The hand-written side: the rows are an upvalue; the row number is argument 1.
int RawRow(lua_State* L) {
  const auto& rows = *static_cast<const DecodedRows*>(lua_touserdata(L, lua_upvalueindex(1)));
  const lua_Integer number = lua_tointeger(L, 1);
  if (number < 1 || static_cast<std::size_t>(number) > rows.size()) {
    lua_pushnil(L);
    return 1;
  }
  const auto& cells = rows[static_cast<std::size_t>(number - 1)];
  lua_createtable(L, static_cast<int>(cells.size()), 0);
  for (std::size_t j = 0; j < cells.size(); ++j) {
    const DecodedCell& cell = cells[j];
    if (const auto* integer = std::get_if<std::int32_t>(&cell)) {
      lua_pushinteger(L, *integer);
    } else if (const auto* text = std::get_if<std::string>(&cell)) {
      lua_pushlstring(L, text->data(), text->size());
    } else if (const auto* array = std::get_if<std::vector<int>>(&cell)) {
      lua_createtable(L, static_cast<int>(array->size()), 0);
      for (std::size_t i = 0; i < array->size(); ++i) {
        lua_pushinteger(L, (*array)[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
      }
    } else {
      continue;
    }
    lua_rawseti(L, -2, static_cast<lua_Integer>(j) + 1);
  }
  return 1;
}

class Fixture {
 public:
  Fixture() {
    Mox::Dravel::RegisterCfgScriptTypes(registry);
    table.Load(TableBytes());
    decoded = Decode(table);
    env = std::make_unique<lua::LuaEnv>(registry);
    env->Global().RawSet("cfgTable", reflect::ToValueIn(&table, registry));
    lua_State* L = env->state();
    lua_pushlightuserdata(L, &decoded);
    lua_pushcclosure(L, &RawRow, 1);
    lua_setglobal(L, "rawRow");
  }

  // Runs `body` for every row number n, compiled once; the row's first cell is summed, so a
  // row that came out wrong shows in the counter.
  void Run(benchmark::State& state, const std::string& setup, const std::string& body) {
    const std::string chunk = setup + "\nreturn function() local sum = 0 for n = 1, " +
                              std::to_string(kRows) + " do local row = " + body +
                              " sum = sum + row[1] end return sum end";
    const reflect::Value loop = env->DoString(chunk, "bench.lua").front();
    const lua::LuaFunction* function = lua::FunctionOf(loop.AsCallable());
    reflect::Value sum;
    for (auto _ : state) benchmark::DoNotOptimize(sum = function->Call({}).front());
    state.counters["idSum"] = static_cast<double>(sum.AsInt());
    state.SetItemsProcessed(state.iterations() * kRows);
  }

  reflect::Registry registry;
  CfgTable table;
  DecodedRows decoded;
  std::unique_ptr<lua::LuaEnv> env;
};

void GetRowRawCApi(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local rawRow = rawRow", "rawRow(n)");
}
BENCHMARK(GetRowRawCApi)->Unit(benchmark::kMillisecond);

void GetRowHost(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local t = cfgTable", "t:GetRow(n)");
}
BENCHMARK(GetRowHost)->Unit(benchmark::kMillisecond);

void LoadVerifyIndex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::uint8_t> bytes = TableBytes();
    auto table = std::make_unique<CfgTable>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(table->Load(std::move(bytes)));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(TableBytes().size()));
}
BENCHMARK(LoadVerifyIndex)->Unit(benchmark::kMillisecond);

// The verifier as Load runs it, alone: the share of the load that reading unchecked bytes
// would save.
void VerifyOnly(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = TableBytes();
  for (auto _ : state) {
    flatbuffers::Verifier::Options options;
    options.max_tables = std::max<flatbuffers::uoffset_t>(
        options.max_tables,
        static_cast<flatbuffers::uoffset_t>(bytes.size() / CfgTable::kBytesPerVerifiedTable));
    flatbuffers::Verifier verifier(bytes.data(), bytes.size(), options);
    benchmark::DoNotOptimize(cfg::VerifyConfigTableBuffer(verifier));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(VerifyOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"GetRowHost", "GetRowRawCApi"}, {"VerifyOnly", "LoadVerifyIndex"}});
}

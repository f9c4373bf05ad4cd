// Fuzz harness for the table loader: any bytes are refused or load, never a crash; a table that
// loads answers every row number with exactly one value, a table for its rows and nil around
// them, and every id it indexes leads to a row holding that id.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config_tables/cfg_table.h"

namespace {

// One state for the whole run: rows leave only garbage, which the collector takes as it goes.
lua_State* SharedState() {
  static lua_State* state = luaL_newstate();
  return state;
}

void CheckRow(lua_State* L, const Mox::Dravel::CfgTable& table, lua_Integer number) {
  table.PushRow(L, number);
  const bool inTable = number >= 1 && static_cast<std::size_t>(number) <= table.RowsLength();
  if (lua_gettop(L) != 1 || (lua_type(L, 1) == LUA_TTABLE) != inTable) std::abort();
  if (inTable) {
    const auto* cells = table.RowAt(number)->data();
    if (cells != nullptr && cells->size() > 0) {
      const std::uint32_t indexed = table.GetIndexById(cells->Get(0));
      if (indexed != 0 && table.RowAt(indexed)->data()->Get(0) != cells->Get(0)) std::abort();
    }
  }
  lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = SharedState();
  Mox::Dravel::CfgTable table;
  if (!table.Load(std::vector<std::uint8_t>(data, data + size))) return 0;
  const auto rows = static_cast<lua_Integer>(table.RowsLength());
  for (lua_Integer number = -1; number <= rows + 1; ++number) CheckRow(L, table, number);
  return 0;
}

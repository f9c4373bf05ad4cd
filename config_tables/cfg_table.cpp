/*
 * Reads a configuration table in place from its FlatBuffers bytes and hands its rows to Lua. Load
 * verifies the bytes before it keeps them, then Initialization fills the id and mix-key indexes
 * with row numbers counted from 1. A script looks up a number and passes it to GetRow, which goes
 * through PushRow to RowAt for the range check and to CellOf for each cell's type. Rows, strings
 * and arrays are pointers into _bytes, so they hold only until the next successful Load.
 */
#include "config_tables/cfg_table.h"

#include <algorithm>
#include <utility>

namespace Mox::Dravel {
namespace {

// Column type codes; any other code marks a column that readers never expose.
constexpr std::uint8_t kIntegerColumn = 1;
constexpr std::uint8_t kStringColumn = 2;
constexpr std::uint8_t kIntArrayColumn = 3;

// Kinds of mix-key index; any other kind builds none.
constexpr std::uint8_t kIntegerMixKeys = 1;
constexpr std::uint8_t kStringMixKeys = 2;

template <class Pool>
bool InPool(const Pool* pool, std::int32_t cell) {
  // Tests the sign before the cast to unsigned. In a pool of two entries, cells 0 and 1 pass while
  // 2 and -1 do not.
  return pool != nullptr && cell >= 0 && static_cast<flatbuffers::uoffset_t>(cell) < pool->size();
}

// Key i indexes row values[i] + 1, a row number counted from 1.
template <class Keys, class Index, class Convert>
void AddMixIndex(const Keys* keys, const flatbuffers::Vector<std::uint32_t>* values, Index& index,
                 Convert convert) {
  const flatbuffers::uoffset_t count = keys != nullptr ? keys->size() : 0;
  const flatbuffers::uoffset_t valueCount = values != nullptr ? values->size() : 0;
  // Unequal lengths leave the index untouched, with no partial pairing. Two absent vectors count
  // as 0 each and add nothing.
  if (count != valueCount) return;
  for (flatbuffers::uoffset_t i = 0; i < count; ++i) {
    // A repeated key takes the later row: key 7 with values 0 and 2 ends at row 3.
    index.insert_or_assign(convert(keys->Get(i)), values->Get(i) + 1);
  }
}

}  // namespace

bool CfgTable::Load(std::vector<std::uint8_t> sourceCode) {
  // The check runs on the argument, so refused bytes leave the current table and its indexes as
  // they were.
  if (!IsConfigTable(sourceCode)) return false;
  _bytes = std::move(sourceCode);
  // Set after the move, because the root points into the buffer that _bytes now owns.
  _root = cfg::GetConfigTable(_bytes.data());
  Initialization();
  return true;
}

bool CfgTable::IsConfigTable(const std::vector<std::uint8_t>& bytes) {
  // The verifier requires at least a root offset and a size below the format's limit.
  if (bytes.size() < sizeof(flatbuffers::uoffset_t) ||
      bytes.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) {
    return false;
  }
  flatbuffers::Verifier::Options options;
  // The limit only ever rises above the default: a file of 40,000,000 bytes allows 10,000,000
  // tables, while a small file keeps the default.
  options.max_tables = std::max<flatbuffers::uoffset_t>(
      options.max_tables,
      static_cast<flatbuffers::uoffset_t>(bytes.size() / kBytesPerVerifiedTable));
  flatbuffers::Verifier verifier(bytes.data(), bytes.size(), options);
  return cfg::VerifyConfigTableBuffer(verifier);
}

void CfgTable::Initialization() {
  const auto* rows = _root->rows();
  if (_root->has_id_index() && rows != nullptr) {
    for (flatbuffers::uoffset_t i = 0; i < rows->size(); ++i) {
      const auto* cells = rows->Get(i)->data();
      // A row without cells has no id, but the rows after it keep their numbers.
      if (cells == nullptr || cells->size() == 0) continue;
      _idIndex.insert_or_assign(cells->Get(0), i + 1);
    }
  }
  const auto* values = _root->value_of_mix_index();
  switch (_root->mix_index_type()) {
    case kIntegerMixKeys:
      AddMixIndex(_root->intkey_of_mix_index(), values, _keyInt2Index,
                  [](std::int32_t key) { return key; });
      break;
    case kStringMixKeys:
      AddMixIndex(_root->key_of_mix_index(), values, _key2Index,
                  [](const flatbuffers::String* key) { return key->str(); });
      break;
    default:
      break;
  }
}

std::size_t CfgTable::RowsLength() const {
  // _root is null until the first successful Load, and such a table counts as having no rows.
  const auto* rows = _root != nullptr ? _root->rows() : nullptr;
  return rows != nullptr ? rows->size() : 0;
}

const cfg::Row* CfgTable::RowAt(lua_Integer number) const {
  // Compared before subtracting, so the smallest integer cannot overflow.
  if (number < 1 || static_cast<std::size_t>(number) > RowsLength()) return nullptr;
  return _root->rows()->Get(static_cast<flatbuffers::uoffset_t>(number - 1));
}

// The caller makes sure that a table is loaded and that `column` lies within `cells`; only the
// type vector's length is checked here. Each case that finds nothing to show leaves the kind at
// Hidden.
CfgCell CfgTable::CellOf(const flatbuffers::Vector<std::int32_t>& cells,
                         std::uint32_t column) const {
  CfgCell cell;
  const auto* types = _root->cols_type();
  // A cell beyond the column-type vector has no type, so it stays hidden.
  if (types == nullptr || column >= types->size()) return cell;
  const std::int32_t value = cells.Get(column);
  switch (types->Get(column)) {
    case kIntegerColumn:
      cell.kind = CfgCell::Kind::Integer;
      cell.integer = value;
      break;
    case kStringColumn:
      // A pool index out of range stores nothing rather than reading outside the pool.
      if (InPool(_root->strings_pool(), value)) {
        cell.kind = CfgCell::Kind::String;
        cell.text = _root->strings_pool()->Get(static_cast<flatbuffers::uoffset_t>(value));
      }
      break;
    case kIntArrayColumn:
      if (InPool(_root->arrayints_pool(), value)) {
        cell.kind = CfgCell::Kind::IntArray;
        cell.array =
            _root->arrayints_pool()->Get(static_cast<flatbuffers::uoffset_t>(value))->data();
      }
      break;
    default:
      break;
  }
  return cell;
}

int CfgTable::GetRow(lua_State* L) const {
  // lua_tointeger gives 0 for an argument that does not convert, and RowAt refuses 0.
  PushRow(L, lua_tointeger(L, 2));
  return 1;
}

// Only trivially destructible locals here: a memory error from Lua unwinds by longjmp.
void CfgTable::PushRow(lua_State* L, lua_Integer number) const {
  const cfg::Row* row = RowAt(number);
  if (row == nullptr) {
    lua_pushnil(L);
    return;
  }
  const auto* cells = row->data();
  const flatbuffers::uoffset_t count = cells != nullptr ? cells->size() : 0;
  lua_createtable(L, static_cast<int>(count), 0);
  for (flatbuffers::uoffset_t j = 0; j < count; ++j) {
    const CfgCell cell = CellOf(*cells, j);
    switch (cell.kind) {
      case CfgCell::Kind::Hidden:
        // Continues the outer loop and so skips the store below, which leaves a hole at this key.
        // Nothing was pushed for this cell, so storing would take the row table itself as the
        // value.
        continue;
      case CfgCell::Kind::Integer:
        lua_pushinteger(L, cell.integer);
        break;
      case CfgCell::Kind::String:
        // Passing the length keeps zero bytes inside the string.
        lua_pushlstring(L, cell.text->c_str(), cell.text->size());
        break;
      case CfgCell::Kind::IntArray: {
        const flatbuffers::uoffset_t length = cell.array != nullptr ? cell.array->size() : 0;
        lua_createtable(L, static_cast<int>(length), 0);
        for (flatbuffers::uoffset_t i = 0; i < length; ++i) {
          lua_pushinteger(L, cell.array->Get(i));
          // The number is on top and the inner array just below it, at -2; storing pops the
          // number.
          lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
        }
        break;
      }
    }
    // The cell's value is now on top with the row table at -2. Keys follow the column, so cell 0
    // goes to key 1 even when others are hidden.
    lua_rawseti(L, -2, static_cast<lua_Integer>(j) + 1);
  }
}

}  // namespace Mox::Dravel

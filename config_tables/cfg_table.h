#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config_tables/schema/config_table_generated.h"

namespace Mox::Dravel {

// One cell of a row as scripts see it: hidden, an integer, a string of the strings pool or an
// array of the arrays pool. Views into the table's bytes.
struct CfgCell {
  enum class Kind { Hidden, Integer, String, IntArray };

  Kind kind = Kind::Hidden;
  std::int32_t integer = 0;
  const flatbuffers::String* text = nullptr;
  const flatbuffers::Vector<std::int32_t>* array = nullptr;
};

// One loaded configuration table: its file's bytes, the id and mix-key indexes built once at
// load, and rows handed out on request, decoded anew each time. Row numbers count from 1, 0
// meaning none. Main thread only.
class CfgTable {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.CfgTable";
  // The bytes arrive by hot update: a file that fails verification is refused whole. The
  // verifier's default limit of tables is too low, as every row is a table; every table it
  // visits is reached through a 4-byte offset, so one per 4 bytes never refuses a sound file.
  static constexpr std::size_t kBytesPerVerifiedTable = sizeof(flatbuffers::uoffset_t);

  // Places the table on `sourceCode` and adds its indexes to those already built (entries are
  // overwritten, none removed). False, with nothing changed, when the bytes are not a table.
  bool Load(std::vector<std::uint8_t> sourceCode);

  std::uint32_t GetIndexById(std::int32_t id) const { return Find(_idIndex, id); }
  std::uint32_t GetIndexByMix(std::string_view key) const { return Find(_key2Index, key); }
  std::uint32_t GetIndexByMixInt(std::int32_t key) const { return Find(_keyInt2Index, key); }

  // The script method on the calling script's stack: argument 2 is the row number (argument 1,
  // the table, is the binding's). Pushes the row or nil and answers 1, the count it pushed.
  int GetRow(lua_State* L) const;
  // Pushes row `number` as a new table (integers, strings, integer arrays as tables, holes
  // for hidden cells), or nil when there is no such row.
  void PushRow(lua_State* L, lua_Integer number) const;

  std::size_t RowsLength() const;
  // The cells of row `number`, or null when there is no such row; absent cells read as none.
  const cfg::Row* RowAt(lua_Integer number) const;
  // Cell `column` of `cells`, read through its column's type code.
  CfgCell CellOf(const flatbuffers::Vector<std::int32_t>& cells, std::uint32_t column) const;

 private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using IntIndex = std::unordered_map<std::int32_t, std::uint32_t>;
  using StringIndex = std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>>;

  static bool IsConfigTable(const std::vector<std::uint8_t>& bytes);
  template <class Index, class Key>
  static std::uint32_t Find(const Index& index, const Key& key) {
    const auto found = index.find(key);
    return found != index.end() ? found->second : 0;
  }
  void Initialization();

  std::vector<std::uint8_t> _bytes;
  const cfg::ConfigTable* _root = nullptr;
  IntIndex _idIndex;
  IntIndex _keyInt2Index;
  StringIndex _key2Index;
};

}  // namespace Mox::Dravel

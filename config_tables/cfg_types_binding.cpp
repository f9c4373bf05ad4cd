#include "config_tables/cfg_types_binding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config_tables/cfg_reader.h"
#include "config_tables/cfg_table.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

reflect::Value CellValue(const CfgCell& cell) {
  switch (cell.kind) {
    case CfgCell::Kind::Integer:
      return cell.integer;
    case CfgCell::Kind::String:
      return std::string_view(cell.text->c_str(), cell.text->size());
    case CfgCell::Kind::IntArray: {
      reflect::List array;
      if (cell.array != nullptr) {
        array.reserve(cell.array->size());
        for (const std::int32_t element : *cell.array) array.emplace_back(element);
      }
      return array;
    }
    case CfgCell::Kind::Hidden:
      break;
  }
  return {};
}

// The row as a list whose hidden cells are nil, which the binding layer pushes as holes in a
// table sized to the row: the table GetRow pushes, for a binding layer that cannot hand a
// method the calling script's stack.
reflect::Value RowValue(const CfgTable& table, std::int64_t number) {
  const cfg::Row* row = table.RowAt(number);
  if (row == nullptr) return {};
  reflect::List cells;
  if (const auto* data = row->data(); data != nullptr) {
    cells.reserve(data->size());
    for (flatbuffers::uoffset_t j = 0; j < data->size(); ++j) {
      cells.push_back(CellValue(table.CellOf(*data, j)));
    }
  }
  return cells;
}

}  // namespace

void RegisterCfgScriptTypes(reflect::Registry& registry) {
  reflect::Class<CfgTable>(std::string(CfgTable::kTypeName), registry)
      .Constructor<>()
      // Bytes cross as a Lua string.
      .Method("Load",
              [](CfgTable& table, std::string_view sourceCode) {
                return table.Load(std::vector<std::uint8_t>(sourceCode.begin(), sourceCode.end()));
              })
      .Method("GetIndexById", &CfgTable::GetIndexById)
      .Method("GetIndexByMix", &CfgTable::GetIndexByMix)
      .Method("GetIndexByMixInt", &CfgTable::GetIndexByMixInt)
      .Method("GetRow", &RowValue);
  reflect::Class<CfgReader>(std::string(CfgReader::kTypeName), registry)
      .StaticProperty("Instance", [] { return CfgReader::Instance.get(); })
      .StaticMethod("GetInstance", [] { return &CfgReader::GetInstance(); })
      .Method("LoadCfgTable", [](const CfgReader& reader, const std::string& cfgPath) {
        return std::shared_ptr<CfgTable>(reader.LoadCfgTable(cfgPath));
      });
}

}  // namespace Mox::Dravel

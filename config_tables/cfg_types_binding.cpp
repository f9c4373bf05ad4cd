/*
 * Exposes the configuration tables to Lua through the reflection registry. A script gets the
 * reader from Instance or GetInstance, asks it for a table by path, then queries that table by id,
 * mixed key or row number.
 */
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

void RegisterCfgScriptTypes(reflect::Registry& registry) {
  reflect::Class<CfgTable>(std::string(CfgTable::kTypeName), registry)
      .Constructor<>()
      // Bytes cross as a Lua string.
      .Method("Load",
              [](CfgTable& table, std::string_view sourceCode) {
                // The view only borrows the script's string, so Load gets a copy of its bytes.
                return table.Load(std::vector<std::uint8_t>(sourceCode.begin(), sourceCode.end()));
              })
      .Method("GetIndexById", &CfgTable::GetIndexById)
      .Method("GetIndexByMix", &CfgTable::GetIndexByMix)
      .Method("GetIndexByMixInt", &CfgTable::GetIndexByMixInt)
      // Rows go straight onto the calling script's stack: no host value is built for them.
      .RawMethod("GetRow", &CfgTable::GetRow);
  reflect::Class<CfgReader>(std::string(CfgReader::kTypeName), registry)
      .StaticProperty("Instance", [] { return CfgReader::Instance.get(); })
      .StaticMethod("GetInstance", [] { return &CfgReader::GetInstance(); })
      .Method("LoadCfgTable", [](const CfgReader& reader, const std::string& cfgPath) {
        // Shared ownership keeps the table alive for as long as the script holds it.
        return std::shared_ptr<CfgTable>(reader.LoadCfgTable(cfgPath));
      });
}

}  // namespace Mox::Dravel

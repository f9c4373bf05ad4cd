/*
 * Loads a table in two stages, the bytes from CfgLoader and then CfgTable's own check, and answers
 * null when either fails.
 */
#include "config_tables/cfg_reader.h"

#include <utility>

#include "config_tables/cfg_loader.h"
#include "platform/engine/log.h"

CfgReader& CfgReader::GetInstance() {
  if (!Instance) Instance = std::make_unique<CfgReader>();
  return *Instance;
}

std::unique_ptr<Mox::Dravel::CfgTable> CfgReader::LoadCfgTable(std::string cfgPath) const {
  std::optional<std::vector<std::uint8_t>> sourceCode = Mox::Dravel::CfgLoader::Loader(cfgPath);
  if (!sourceCode) return nullptr;
  auto table = std::make_unique<Mox::Dravel::CfgTable>();
  if (!table->Load(std::move(*sourceCode))) {
    // Loader has rewritten cfgPath by now, so the log shows the full key.
    engine::Debug::LogError(engine::Format(kInvalidTableLog, cfgPath));
    return nullptr;
  }
  return table;
}

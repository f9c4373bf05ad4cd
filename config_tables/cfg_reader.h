#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config_tables/cfg_table.h"

// The scripts' entry to the configuration tables: loads a table by name, a new table on every
// call. Main thread only.
class CfgReader {
 public:
  static constexpr std::string_view kTypeName = "CfgReader";
  // Logged when the bytes arrived but are not a table; the table then counts as missing.
  static constexpr const char* kInvalidTableLog = "Load cfg file[{0}] failed: not a valid table.";

  // The shared reader, made by the first GetInstance; it lives for the process.
  static inline std::unique_ptr<CfgReader> Instance;

  static CfgReader& GetInstance();

  // The table named `cfgPath` (no folder, no extension), or null when it is missing or damaged.
  std::unique_ptr<Mox::Dravel::CfgTable> LoadCfgTable(std::string cfgPath) const;
};

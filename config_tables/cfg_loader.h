#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Mox::Dravel {

// Turns a table name into its asset key and reads that asset's bytes through the asset facade,
// holding the asset only for the copy. Main thread only.
class CfgLoader {
 public:
  static constexpr const char* kKeyPrefix = "bytes/cfg/";
  static constexpr const char* kKeySuffix = ".bytes";

  // Rewrites `cfgPath` in place to the table's key and answers that asset's bytes, or nothing
  // after logging the error.
  static std::optional<std::vector<std::uint8_t>> Loader(std::string& cfgPath);
  // Reads the bytes of the text asset at `cfgPath` into `sourceCode`; false (logged) when
  // there is no such asset.
  static bool LoadCfgFile(const std::string& cfgPath, std::vector<std::uint8_t>& sourceCode);
};

}  // namespace Mox::Dravel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Turns module names into asset keys and reads script bytes through the asset facade; the Lua
// host's custom loader. Main thread only.
class LuaLoader {
 public:
  // Never served here: the debugger's module comes from elsewhere or not at all.
  static constexpr const char* kEmmyCoreKey = "emmy_core.lua";
  static constexpr const char* kScriptExtension = ".lua";

  // Rewrites the module name into its key in place ("ui.main" -> "ui/main.lua"), then reads it.
  static std::optional<std::vector<std::uint8_t>> Loader(std::string& luaFilePath);
  // The bytes of the script asset under the key, none for "emmy_core.lua" or a missing asset.
  // Always true. The asset's reference is given back at once; the facade keeps it cached.
  static bool LoadLuaFile(const std::string& luaFilePath,
                          std::optional<std::vector<std::uint8_t>>& sourceCode);
};

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/framework_delegates.h"
#include "core/mono_singleton.h"

namespace lua {
class LuaTable;
}

namespace Mox::Dravel {

// A developer tool for the project's source folders: finds the JSON files that describe protobuf
// messages and hands each one's source and destination paths to a script function, which encodes
// and writes the ".bytes" file. Main thread only.
class PbGenerateManager : public MonoSingleton<PbGenerateManager> {
 public:
  static constexpr std::string_view kTypeName = "PbGenerateManager";
  static constexpr std::string_view kCallbackKey = "__onGenerateCallBack__";

  // The script function is the table's entry under kCallbackKey; none when that is no function.
  void RegisterCallBack(const lua::LuaTable& table);
  // GeneratePbFile for every "*.json" file in the folder and all its sub-folders, in the order
  // the file system lists them, without a finish callback. A folder that cannot be read gives
  // no calls.
  void GeneratePbFilePath(const std::string& msgName, const std::string& sourcePath);
  // Works out one file's paths and calls the script function with them; finishCB goes to the
  // script unchanged. fileInfo names the file when given, else filePath does.
  void GeneratePbFile(const std::string& msgName, const std::string& filePath,
                      const std::optional<std::filesystem::path>& fileInfo,
                      PbGenerateFinishCallback finishCB);
  void ResetLuaEnv() { _pbGenerateCallback = nullptr; }

 private:
  std::string _rootPath = "Assets/Sources/";
  std::string _assetPath = "Assets/";
  std::string _protoPath = "/Proto/";
  PbGenerateCallback _pbGenerateCallback;
};

}  // namespace Mox::Dravel

#include "net/pb_generate_manager.h"

#include <system_error>
#include <utility>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_table.h"

namespace Mox::Dravel {
namespace {

constexpr std::string_view kAssetsFolder = "Assets";
constexpr std::string_view kJsonExtension = ".json";
constexpr std::string_view kBytesExtension = ".bytes";

// Every occurrence, left to right, without overlaps; an empty pattern changes nothing.
std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(pattern, at)) != std::string::npos) {
    text.replace(at, pattern.size(), replacement);
    at += replacement.size();
  }
  return text;
}

}  // namespace

void PbGenerateManager::RegisterCallBack(const lua::LuaTable& table) {
  using ScriptCallback = lua::Delegate<void(const std::string&, const std::string&,
                                            const std::string&, PbGenerateFinishCallback)>;
  const reflect::Value entry = table.Get(kCallbackKey);
  const reflect::Callable* function = entry.GetIf<reflect::Callable>();
  _pbGenerateCallback =
      function != nullptr ? PbGenerateCallback(ScriptCallback(*function)) : PbGenerateCallback();
}

void PbGenerateManager::GeneratePbFilePath(const std::string& msgName,
                                           const std::string& sourcePath) {
  // Listed first: a script function that writes files must not change the walk under way.
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator walk(sourcePath, error), end;
       !error && walk != end; walk.increment(error)) {
    std::error_code typeError;
    if (walk->is_regular_file(typeError) && walk->path().extension() == kJsonExtension) {
      files.push_back(walk->path());
    }
  }
  for (const std::filesystem::path& file : files) {
    GeneratePbFile(msgName, file.string(), file, nullptr);
  }
}

void PbGenerateManager::GeneratePbFile(const std::string& msgName, const std::string& filePath,
                                       const std::optional<std::filesystem::path>& fileInfo,
                                       PbGenerateFinishCallback finishCB) {
  const auto assets = filePath.find(kAssetsFolder);
  if (assets == std::string::npos) return;
  const std::string p = ReplaceAll(filePath.substr(assets), "\\", "/");
  // Read from the path with "/" separators, so that a path written with "\" names its file too.
  const std::filesystem::path info = fileInfo.value_or(std::filesystem::path(p));
  const std::string name = info.filename().string();
  const std::string ext = info.extension().string();

  const std::string sourcePathStr = ReplaceAll(p, _rootPath, "");
  std::string dir = ReplaceAll(p, "/" + name, "");
  const auto lastSlash = dir.rfind('/');
  if (lastSlash == std::string::npos || lastSlash == 0) return;
  dir.resize(lastSlash);
  const std::string destPathStr =
      ReplaceAll(dir + _protoPath, _assetPath, "") + ReplaceAll(name, ext, kBytesExtension);

  // A copy: the script function may register another one, or none, while it runs.
  const PbGenerateCallback callback = _pbGenerateCallback;
  if (callback) callback(msgName, sourcePathStr, destPathStr, finishCB);
}

}  // namespace Mox::Dravel

/*
 * Reads files below a process-wide project folder into text assets, and answers nothing unless the
 * platform is an editor and a folder is set.
 */
#include "platform/engine/asset_database.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/relative_path.h"
#include "platform/engine/text_asset.h"

namespace engine {
namespace {

std::string& ProjectFolder() {
  static std::string folder;
  return folder;
}

// Checked on every call, so a change of platform or folder takes effect at once.
bool HasProject() {
  return Application::isEditor() && !ProjectFolder().empty();
}

}  // namespace

std::string AssetDatabase::projectFolder() {
  return ProjectFolder();
}

void AssetDatabase::SetProjectFolder(std::string folder) {
  ProjectFolder() = std::move(folder);
}

std::string AssetDatabase::scriptFolder() {
  if (!HasProject()) return {};
  // "/p/Assets" gives "/p/Scripts". A trailing slash would make "/p/Assets" the parent and give
  // "/p/Assets/Scripts".
  return (std::filesystem::path(ProjectFolder()).parent_path() / kScriptFolderName)
      .generic_string();
}

TextAsset* AssetDatabase::LoadTextAsset(std::string_view path) {
  // Must come before the join, where an absolute path would replace the project folder.
  if (!HasProject() || !IsSafeRelativePath(path)) return nullptr;
  const std::filesystem::path file = std::filesystem::path(ProjectFolder()) / std::string(path);
  std::error_code error;
  // Refuses folders too; with the error code, a failed lookup gives false and does not throw.
  if (!std::filesystem::is_regular_file(file, error)) return nullptr;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return nullptr;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                  std::istreambuf_iterator<char>());
  // Needs a live engine. "Battle/skill.bytes" is named "skill", and each call creates a new asset.
  return Engine::Current().CreateObject<TextAsset>(file.stem().string(), std::move(bytes));
}

void AssetDatabase::Reset() {
  ProjectFolder().clear();
}

}  // namespace engine

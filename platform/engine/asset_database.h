#pragma once

#include <string>
#include <string_view>

namespace engine {

class TextAsset;

// The engine editor's asset database, as far as editor tools read it: text assets of the
// project's asset folder by a relative path below it. Only the editor has one: on any other
// platform it answers nothing. Main thread only.
class AssetDatabase {
 public:
  // The folder beside the asset folder that holds the project's scripts.
  static constexpr const char* kScriptFolderName = "Scripts";

  // The project's asset folder ('/' separators, no trailing one); empty until set.
  static std::string projectFolder();
  static void SetProjectFolder(std::string folder);
  // The project's script folder; empty off the editor or without a project.
  static std::string scriptFolder();
  // The file at `path` below the asset folder as a text asset; none off the editor, without a
  // project, for a path that could leave the folder, or when there is no such file.
  static TextAsset* LoadTextAsset(std::string_view path);

  static void Reset();
};

}  // namespace engine

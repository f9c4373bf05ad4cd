#pragma once

namespace Mox::Editor::Mox::Editor {

// What the story editor's starter runs in place of "main.lua".
class ZorbConfig {
 public:
  // The story editor's main chunk: the game's script modules with the story manager in front,
  // none of the game's own start-up.
  static const char* const MainLuaSourceCode;
};

}  // namespace Mox::Editor::Mox::Editor

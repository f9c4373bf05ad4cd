#pragma once

#include <functional>
#include <string>

#include "player/player_options.h"

namespace engine {
class GameObject;
}

namespace player {

// Drives the engine the way a game engine's player does: folders and platform from the command
// line, the native platform layer's answers installed as the Java side, the first scene, then
// frames until the scripts quit or a limit is reached. At every stop the components hear the
// application quit, then the scene is torn down.
class Player {
 public:
  // What runs on the first scene's "PersistRoot" once the scene is built: the entry object.
  using Entry = std::function<void(engine::GameObject& persistRoot)>;

  static constexpr const char* kPersistRootName = "PersistRoot";
  static constexpr const char* kUiRootName = "UGUI";
  static constexpr const char* kCanvasName = "Canvas";

  // The entry of the real player: the entry object Launcher on "PersistRoot".
  static void AttachLauncher(engine::GameObject& persistRoot);

  explicit Player(PlayerOptions options, Entry entry = {});
  // The exit status: 0 after a clean stop, non-zero when start-up failed.
  int Run();
  long framesRun() const { return framesRun_; }

 private:
  bool PrepareFolders(std::string& error) const;
  void BuildFirstScene();
  // Why the loop stops now, or empty to go on.
  std::string StopReason(double elapsedSeconds) const;

  PlayerOptions options_;
  Entry entry_;
  long framesRun_ = 0;
};

}  // namespace player

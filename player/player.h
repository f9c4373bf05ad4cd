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
// application quit, then the scene is torn down, then the exit runs.
class Player {
 public:
  // What runs on the first scene's "PersistRoot" once the scene is built: the entry object.
  using Entry = std::function<void(engine::GameObject& persistRoot)>;
  // What runs at the application's end, once the scene and the engine are gone.
  using Exit = std::function<void()>;

  static constexpr const char* kPersistRootName = "PersistRoot";
  static constexpr const char* kUiRootName = "UGUI";
  static constexpr const char* kCanvasName = "Canvas";
  static constexpr const char* kMainCameraName = "Main Camera";

  // The entry of the real player: the entry object Launcher on "PersistRoot".
  static void AttachLauncher(engine::GameObject& persistRoot);
  // Its exit: the Lua host shuts down (Launcher::ShutDownScripts).
  static void EndLauncher();

  explicit Player(PlayerOptions options, Entry entry = {}, Exit exit = {});
  // The exit status: 0 after a clean stop, non-zero when start-up failed.
  int Run();
  long framesRun() const { return framesRun_; }

 private:
  bool PrepareFolders(std::string& error) const;
  void BuildFirstScene();
  // Why the loop stops now, or empty to go on.
  std::string StopReason(double elapsedSeconds) const;
  // Builds the scene and runs frames until a stop, then delivers the quit; the engine goes with
  // the call. Answers the stop's reason.
  std::string RunFrames(const std::string& data, const std::string& persistent);

  PlayerOptions options_;
  Entry entry_;
  Exit exit_;
  long framesRun_ = 0;
};

}  // namespace player

#pragma once

#include <string>

// The running application as the engine reports it: folders, platform, quit and pause state,
// frame-rate and locale settings. Process-wide; main thread only. Every value is settable so
// tests and the player can describe the device they stand in for.
namespace engine {

enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  WindowsPlayer,
  WindowsEditor,
  OSXEditor,
  OSXPlayer,
  LinuxPlayer,
  WebGLPlayer,
  Other
};

enum class SystemLanguage {
  ChineseSimplified,
  ChineseTraditional,
  English,
  Japanese,
  Korean,
  French,
  German,
  Spanish,
  Russian,
  Thai,
  Vietnamese,
  Unknown
};

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2
};

class Application {
 public:
  static constexpr int kDefaultTargetFrameRate = -1;
  static constexpr const char* kDefaultVersion = "1.0";
  static constexpr const char* kDefaultIdentifier = "com.example.game";

  // Folders use '/' and have no trailing separator; empty until someone sets them.
  static std::string persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  static std::string streamingAssetsPath();
  static void SetStreamingAssetsPath(std::string path);
  static std::string dataPath();
  static void SetDataPath(std::string path);

  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  static bool isEditor();
  static bool isMobilePlatform();
  // True in the player; tests clear it to act as an editor outside play mode.
  static bool isPlaying();
  static void SetPlaying(bool playing);

  // Only records the request: the engine delivers quit to the components when it stops.
  static void Quit();
  static bool quitRequested();
  static int quitRequestCount();

  // Stored by the engine when it delivers focus and pause; nothing else reacts here.
  static bool isFocused();
  static void SetFocused(bool focused);
  static bool isPaused();
  static void SetPaused(bool paused);

  static int targetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  static bool runInBackground();
  static void SetRunInBackground(bool run);

  static SystemLanguage systemLanguage();
  static void SetSystemLanguage(SystemLanguage language);
  static std::string version();
  static void SetVersion(std::string version);
  static std::string identifier();
  static void SetIdentifier(std::string identifier);

  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability reachability);

  static void Reset();
};

}  // namespace engine

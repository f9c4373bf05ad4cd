/*
 * Holds the application's reported values in one process-wide state object and gives access to
 * them through static getters and setters. Setters just store what they are given, and nothing
 * here acts on a change. The editor and mobile flags are not stored but worked out from the
 * platform on each call, so they cannot disagree with it. Reset replaces the whole state at once.
 */
#include "platform/engine/application.h"

#include <utility>

namespace engine {
namespace {

// The initialisers serve both as the values at start and as what Reset restores, so a new field
// needs its default here.
struct ApplicationState {
  std::string persistentDataPath;
  std::string streamingAssetsPath;
  std::string dataPath;
  RuntimePlatform platform = RuntimePlatform::Android;
  int quitRequests = 0;
  bool focused = true;
  bool playing = true;
  bool paused = false;
  int targetFrameRate = Application::kDefaultTargetFrameRate;
  bool runInBackground = false;
  SystemLanguage language = SystemLanguage::ChineseSimplified;
  std::string version = Application::kDefaultVersion;
  std::string identifier = Application::kDefaultIdentifier;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

// Built on first use, so it can also be reached while other statics are being initialised. The
// language guards that construction but not later reads and writes, hence the main-thread rule.
ApplicationState& state() {
  static ApplicationState instance;
  return instance;
}

}  // namespace

// Returns a copy, so a string the caller holds is not changed by a later set or Reset.
std::string Application::persistentDataPath() {
  return state().persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
  // Stored as given: separators and a trailing slash are not adjusted, so the caller must keep to
  // the folder format.
  state().persistentDataPath = std::move(path);
}
std::string Application::streamingAssetsPath() {
  return state().streamingAssetsPath;
}
void Application::SetStreamingAssetsPath(std::string path) {
  state().streamingAssetsPath = std::move(path);
}
std::string Application::dataPath() {
  return state().dataPath;
}
void Application::SetDataPath(std::string path) {
  state().dataPath = std::move(path);
}

RuntimePlatform Application::platform() {
  return state().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
  state().platform = platform;
}

// AssetDatabase depends on this answer, so changing the platform also switches asset loading on or
// off.
bool Application::isEditor() {
  RuntimePlatform platform = state().platform;
  return platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::OSXEditor;
}

// Not the opposite of isEditor: WindowsPlayer or WebGLPlayer, for example, is neither.
bool Application::isMobilePlatform() {
  RuntimePlatform platform = state().platform;
  return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

// Execution goes on after this call. Requests add up, and Reset is what takes the count back to
// zero.
void Application::Quit() {
  ++state().quitRequests;
}
bool Application::quitRequested() {
  return state().quitRequests > 0;
}
int Application::quitRequestCount() {
  return state().quitRequests;
}

bool Application::isFocused() {
  return state().focused;
}
bool Application::isPlaying() {
  return state().playing;
}

// Independent of the platform: choosing an editor platform does not clear it.
void Application::SetPlaying(bool playing) {
  state().playing = playing;
}

void Application::SetFocused(bool focused) {
  state().focused = focused;
}
bool Application::isPaused() {
  return state().paused;
}
void Application::SetPaused(bool paused) {
  state().paused = paused;
}

int Application::targetFrameRate() {
  return state().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
  // No range check: -1, the default, is stored like any other number.
  state().targetFrameRate = framesPerSecond;
}
bool Application::runInBackground() {
  return state().runInBackground;
}
void Application::SetRunInBackground(bool run) {
  state().runInBackground = run;
}

SystemLanguage Application::systemLanguage() {
  return state().language;
}
void Application::SetSystemLanguage(SystemLanguage language) {
  state().language = language;
}
std::string Application::version() {
  return state().version;
}
void Application::SetVersion(std::string version) {
  state().version = std::move(version);
}
std::string Application::identifier() {
  return state().identifier;
}
void Application::SetIdentifier(std::string identifier) {
  state().identifier = std::move(identifier);
}

NetworkReachability Application::internetReachability() {
  return state().reachability;
}
void Application::SetInternetReachability(NetworkReachability reachability) {
  state().reachability = reachability;
}

void Application::Reset() {
  // Assigning a fresh object covers every field, including ones added later, while references from
  // state() stay valid.
  state() = ApplicationState{};
}

}  // namespace engine

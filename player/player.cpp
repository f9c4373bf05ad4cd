/*
 * Runs the app in a desktop process: it checks its inputs, builds the first scene and steps the
 * engine until a stop condition holds. Run does the work that can fail first and returns 2 before
 * any engine exists; after that it installs the Java side, calls RunFrames, then the exit hook,
 * and returns 0. RunFrames owns the engine and the render pipeline, and asks StopReason before
 * each frame. The entry and exit hooks are passed in, so the player itself does not depend on what
 * gets launched.
 */
#include "player/player.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "diagnostics/event_log.h"
#include "diagnostics/issue_request.h"
#include "launcher/launcher.h"
#include "native_bridge/zenk.h"
#include "platform/engine/application.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/trust_store.h"
#include "platform/java/fake_platform_layer.h"
#include "platform/render/additional_camera_data.h"
#include "postfx/builtin_pipeline.h"
#include "ui/quality_manager.h"
#include "ui/toolkit/stage.h"
#include "ui/ui_root.h"

namespace player {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

java::FakePlatformLayer::Loaded NativeAnswers(const std::optional<std::string>& file) {
  if (!file) return {java::FakePlatformLayer::Answers::Defaults(), {}};
  return java::FakePlatformLayer::LoadAnswers(*file);
}

// Each file's PEM text; false, with the reason, when one holds no certificate.
bool ReadAuthorities(const std::vector<std::string>& files, std::vector<std::string>& pems,
                     std::string& error) {
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as empty text and so ends up here too. Only the marker is
    // looked for; the certificate itself is not parsed.
    if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
      error = "no certificate in " + file;
      return false;
    }
    pems.push_back(pem);
  }
  return true;
}

// The native layer's Java class, installed for one run.
class InstalledJavaSide {
 public:
  explicit InstalledJavaSide(java::FakePlatformLayer::Answers answers) {
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS,
                                std::make_shared<java::FakePlatformLayer>(std::move(answers)));
  }
  // Uninstalls under the same name that the constructor used, on every way out of the scope.
  // Copying is deleted because a second object would uninstall the class while the first still
  // counts on it.
  ~InstalledJavaSide() { java::JavaRegistry::Uninstall(Zenk::ANDROID_CLASS); }
  InstalledJavaSide(const InstalledJavaSide&) = delete;
  InstalledJavaSide& operator=(const InstalledJavaSide&) = delete;
};

}  // namespace

void Player::AttachLauncher(engine::GameObject& persistRoot) {
  persistRoot.AddComponent<Launcher>();
}

void Player::EndLauncher() {
  Launcher::ShutDownScripts();
}

Player::Player(PlayerOptions options, Entry entry, Exit exit)
    : options_(std::move(options)), entry_(std::move(entry)), exit_(std::move(exit)) {}

// The two folders are treated differently: the package must already exist, while the persistent
// folder is created with its parents.
bool Player::PrepareFolders(std::string& error) const {
  std::error_code failure;
  if (!std::filesystem::is_directory(options_.data, failure)) {
    error = "the app package folder does not exist: " + options_.data;
    return false;
  }
  std::filesystem::create_directories(options_.persistent, failure);
  // The error code is tested and not the return value, because create_directories also returns
  // false when the folder is already there.
  if (failure) {
    error =
        "cannot make the persistent data folder " + options_.persistent + ": " + failure.message();
    return false;
  }
  return true;
}

void Player::BuildFirstScene() {
  engine::GameObject* persistRoot = engine::GameObject::Create(kPersistRootName);
  engine::DontDestroyOnLoad(persistRoot);
  persistRoot->AddComponent<Mox::Dravel::IssueRequest>();
  // Scripts reach the event log through its instance; they cannot add components themselves.
  persistRoot->AddComponent<Mox::Dravel::EventLog>();
  auto* uiRoot = engine::GameObject::Create(kUiRootName)->AddComponent<Mox::Dravel::UIRoot>();
  engine::GameObject::Create(kCanvasName);
  engine::GameObject* mainCamera = engine::GameObject::Create(kMainCameraName);
  mainCamera->AddComponent<engine::Camera>()->SetMainCamera(true);
  mainCamera->AddComponent<render::AdditionalCameraData>();
  uiRoot->mainCamera = mainCamera->GetComponent<engine::Camera>();
  uiRoot->stageCamera = Loomkit::Stage::inst().camera();
  // The entry hook comes last, so what it attaches finds the UI root, the canvas and both cameras
  // in place.
  if (entry_) entry_(*persistRoot);
}

// An empty text means go on. The order decides which reason is reported when several hold at once.
// With a limit of 3 frames, the check passes at 0, 1 and 2 and stops at 3; a limit of 0 stops
// before the first frame.
std::string Player::StopReason(double elapsedSeconds) const {
  if (engine::Application::quitRequested()) return "the application quit";
  if (options_.frames && framesRun_ >= *options_.frames) return "the frame limit";
  if (options_.maxSeconds && elapsedSeconds >= *options_.maxSeconds) return "the time limit";
  return {};
}

int Player::Run() {
  std::string error;
  if (!PrepareFolders(error)) {
    engine::Debug::LogError("player: " + error);
    return 2;
  }
  java::FakePlatformLayer::Loaded answers = NativeAnswers(options_.native);
  if (!answers.answers) {
    engine::Debug::LogError("player: the native answers: " + answers.error);
    return 2;
  }
  std::vector<std::string> authorities;
  if (!ReadAuthorities(options_.trustAuthorities, authorities, error)) {
    engine::Debug::LogError("player: --trust-authority: " + error);
    return 2;
  }
  // Authorities are added only after every file has been read, so one bad file leaves the trust
  // store untouched.
  for (std::string& pem : authorities) engine::TrustStore::AddAuthority(std::move(pem));
  // Declared here so that it outlives both the frames and the exit hook.
  const InstalledJavaSide javaSide(std::move(*answers.answers));
  // Absolute paths keep their meaning if the working directory changes during the run.
  const std::string data = std::filesystem::absolute(options_.data).lexically_normal().string();
  const std::string persistent =
      std::filesystem::absolute(options_.persistent).lexically_normal().string();

  const std::string reason = RunFrames(data, persistent);
  // By now RunFrames has returned and its engine is destroyed, so the hook must not rely on a live
  // one.
  if (exit_) exit_();
  engine::Debug::Log(engine::Format("player: stopped after {0} frames ({1})", framesRun_, reason));
  return 0;
}

std::string Player::RunFrames(const std::string& data, const std::string& persistent) {
  // Declared before the pipeline, so it is destroyed after it. The paths and platform are set
  // next, ahead of the scene, whose components may read them.
  engine::Engine engine;
  engine::Application::SetPersistentDataPath(persistent);
  engine::Application::SetStreamingAssetsPath(data);
  engine::Application::SetDataPath(data);
  engine::Application::SetPlatform(options_.platform);
  if (options_.deviceLevel) {
    Mox::Dravel::QualityManager::Instance().deviceLevel =
        static_cast<Mox::Dravel::DevicePerformanceLevel>(*options_.deviceLevel);
  }
  BuildFirstScene();
  const std::unique_ptr<render::RenderPipeline> pipeline = Mox::Dravel::BuiltinPipeline::Install();

  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  std::string reason;
  while ((reason = StopReason(SecondsBetween(start, Clock::now()))).empty()) {
    if (options_.fps > 0) {
      // The due time is counted from the start and not from the last frame, so small delays do not
      // add up: at 30 fps, frame 60 is due 2 seconds in. If a frame is late, the sleep returns at
      // once and the loop catches up.
      auto due = start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(framesRun_ / options_.fps));
      std::this_thread::sleep_until(due);
    }
    const Clock::time_point now = Clock::now();
    // The first frame has no previous one to measure from: it counts as one paced frame.
    double delta =
        framesRun_ == 0 ? (options_.fps > 0 ? 1.0 / options_.fps : 0.0) : SecondsBetween(last, now);
    last = now;
    engine.Step(delta);
    ++framesRun_;
  }
  // Runs for each stop reason, limits included, while the engine and scene still exist.
  engine.DeliverQuit();
  return reason;
}

}  // namespace player

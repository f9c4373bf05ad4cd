/*
 * Tests the option parser, and runs Player inside the test process. Each player test adjusts the
 * fixture's options, usually passes an entry that works on the built scene, and calls Run. The
 * engine exists only during Run, so checks on live objects sit inside the entry, while results
 * needed afterwards leave through captured locals, static members or the captured log. Statics and
 * the trust store outlast a run, so tests that depend on their starting state reset them.
 */
#include "player/player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "diagnostics/event_log.h"
#include "diagnostics/issue_request.h"
#include "platform/engine/application.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/time.h"
#include "platform/engine/trust_store.h"
#include "platform/engine/web_request.h"
#include "platform/render/volume.h"
#include "postfx/post_process_manager.h"
#include "tests/peers/http_server.h"
#include "tests/peers/ws_test_authority.h"
#include "ui/toolkit/stage.h"
#include "ui/ui_root.h"

namespace player {
namespace {

struct OptionCase {
  std::vector<std::string> arguments;
  // A fragment is enough: "unknown platform: dos" is found within "--platform: unknown platform:
  // dos".
  const char* error;  // empty when the line is accepted
};

TEST(PlayerOptions, AcceptsTheDocumentedLineAndNamesWhatIsWrong) {
  const OptionCase cases[] = {
      {{"--data", "d", "--persistent", "p"}, ""},
      {{"--data", "d", "--persistent", "p", "--frames", "10", "--max-seconds", "2.5", "--fps", "0",
        "--platform", "windows", "--native", "answers.json", "--trust-authority", "a.pem",
        "--trust-authority", "b.pem"},
       ""},
      {{"--persistent", "p"}, "--data is required"},
      {{"--data", "d"}, "--persistent is required"},
      {{"--data", "d", "--persistent", "p", "--frames", "-1"}, "--frames: not a count: -1"},
      {{"--data", "d", "--persistent", "p", "--fps", "fast"}, "--fps: not a rate: fast"},
      {{"--data", "d", "--persistent", "p", "--platform", "dos"}, "unknown platform: dos"},
      {{"--data", "d", "--persistent", "p", "--device-level", "3"},
       "--device-level: not 0, 1 or 2"},
      {{"--data", "d", "--persistent", "p", "--frames"}, "--frames needs a value"},
      {{"--data", "d", "--persistent", "p", "--colour", "red"}, "unknown option: --colour"},
  };
  for (const OptionCase& test : cases) {
    ParsedOptions parsed = ParsePlayerOptions(test.arguments);
    if (*test.error == '\0') {
      EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
    } else {
      EXPECT_FALSE(parsed.options.has_value());
      EXPECT_NE(parsed.error.find(test.error), std::string::npos) << parsed.error;
    }
  }
  // The first two cases are used again by index here and below, so new ones belong after them.
  ParsedOptions full = ParsePlayerOptions(cases[1].arguments);
  EXPECT_EQ(*full.options->frames, 10);
  EXPECT_DOUBLE_EQ(*full.options->maxSeconds, 2.5);
  EXPECT_EQ(full.options->platform, engine::RuntimePlatform::WindowsPlayer);
  EXPECT_EQ(full.options->native, "answers.json");
  EXPECT_EQ(full.options->trustAuthorities, (std::vector<std::string>{"a.pem", "b.pem"}));
  // Together with the next check, this tells an option left out, which stays empty, from an
  // explicit 0, which must arrive as a held value.
  EXPECT_FALSE(full.options->deviceLevel);
  EXPECT_EQ(ParsePlayerOptions({"--data", "d", "--persistent", "p", "--device-level", "0"})
                .options->deviceLevel,
            0);
  EXPECT_FALSE(ParsePlayerOptions(cases[0].arguments).options->native) << "the built-in answers";
}

// Quits the application in its third frame and notes what it heard.
class QuitsEarly : public engine::Behaviour {
 public:
  // Static because the component is created inside Run and is gone when the test looks. The counts
  // carry over between tests in one process, so a test sets them to zero first.
  static inline int quitHeard = 0;
  static inline int frames = 0;

 protected:
  void Update() override {
    // Equality asks for the quit once, in the third update, even if further updates were to
    // follow.
    if (++frames == 3) engine::Application::Quit();
  }
  void OnApplicationQuit() override { ++quitHeard; }
};

// Reads, each frame, what the pipeline last wrote into the old-movie effect's material.
class ReadsOldMovie : public engine::Behaviour {
 public:
  // The starting value of -1 stays if no matching material is ever found, so it cannot pass for
  // the expected amount.
  static inline float amount = -1;

 protected:
  void Update() override {
    // The test has no handle to the effect's material, so it searches the engine's objects by type
    // and then by name. The cast gives null for objects of other types.
    for (engine::Object* object : engine::Engine::Current().AllObjects()) {
      auto* material = dynamic_cast<engine::Material*>(object);
      if (material && material->name() == "Dravel/PostProcess/OldMovie") {
        amount = material->GetFloat("_amount");
      }
    }
  }
};

class PlayerTest : public ::testing::Test {
 protected:
  // The process id and the test's name together give each test its own folder, also when tests run
  // in parallel. The shipped folder is created because start-up fails without it; the persistent
  // one is left for the player to make, which the first scene test checks.
  PlayerTest() {
    folder = std::filesystem::temp_directory_path() /
             ("player_test_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "shipped");
    options.data = (folder / "shipped").string();
    options.persistent = (folder / "persistent").string();
    // Unpaced, so frame-limited tests do not wait between frames.
    options.fps = 0;
  }
  ~PlayerTest() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  PlayerOptions options;
  engine::LogCapture log;
};

TEST_F(PlayerTest, BuildsTheFirstSceneAndRunsTheGivenFrames) {
  options.frames = 4;
  std::vector<std::string> seen;
  // The file is closed at the end of this statement and so is complete before Run; the entry
  // expects its key in the reporter.
  std::ofstream(folder / "shipped" / "diagnostics_config.json")
      << R"({"issueTracker": {"projectKey": "0123456789abcdef01234567"}})";
  // Runs within player.Run(), while the scene is alive. A failed ASSERT in here leaves only the
  // lambda and the test carries on, so comparing seen after the run also shows that the entry was
  // called and got past its first checks.
  Player player(options, [&](engine::GameObject& persistRoot) {
    seen.push_back(persistRoot.name());
    auto* reporter = persistRoot.GetComponent<Mox::Dravel::IssueRequest>();
    ASSERT_NE(reporter, nullptr);
    EXPECT_EQ(Mox::Dravel::IssueRequest::GetInstance(), reporter);
    EXPECT_EQ(reporter->project_key, "0123456789abcdef01234567");
    EXPECT_EQ(Mox::Dravel::EventLog::GetInstance(),
              persistRoot.GetComponent<Mox::Dravel::EventLog>());
    EXPECT_NE(Mox::Dravel::EventLog::GetInstance(), nullptr);
    for (const char* name : {Player::kUiRootName, Player::kCanvasName, Player::kMainCameraName}) {
      // Only objects that are found get recorded, so a missing one shows up as a gap in the final
      // comparison.
      if (engine::GameObject::Find(name)) seen.push_back(name);
    }
    auto* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject()->name(), "Main Camera");
    Mox::Dravel::UIRoot* ui = Mox::Dravel::UIRoot::instance.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->gameObject()->name(), "UGUI");
    EXPECT_EQ(ui->mainCamera.get(), camera);
    EXPECT_EQ(ui->stageCamera.get(), Loomkit::Stage::inst().camera());
    EXPECT_TRUE(persistRoot.scene()->keptAcrossLoads);
    // The option is made absolute and normalised first, because the engine reports the path in
    // that form.
    EXPECT_EQ(engine::Application::persistentDataPath(),
              std::filesystem::absolute(options.persistent).lexically_normal().string());
  });
  EXPECT_EQ(player.Run(), 0);
  EXPECT_EQ(player.framesRun(), 4);
  EXPECT_EQ(seen, (std::vector<std::string>{"PersistRoot", "UGUI", "Canvas", "Main Camera"}));
  EXPECT_TRUE(std::filesystem::is_directory(options.persistent));
  EXPECT_TRUE(log.Contains("player: stopped after 4 frames (the frame limit)"));
}

TEST_F(PlayerTest, StopsWhenTheScriptsQuitAndDeliversTheQuitOnce) {
  // Far above the third frame, so a count of 3 can only come from the script's quit and not from
  // this limit.
  options.frames = 100;
  QuitsEarly::quitHeard = 0;
  QuitsEarly::frames = 0;
  Player player(options,
                [](engine::GameObject& persistRoot) { persistRoot.AddComponent<QuitsEarly>(); });
  EXPECT_EQ(player.Run(), 0);
  EXPECT_EQ(player.framesRun(), 3);
  EXPECT_EQ(QuitsEarly::quitHeard, 1);
}

TEST_F(PlayerTest, StopsAtTheTimeLimit) {
  // No frame limit is set, which leaves the clock to end the run. At 50 frames a second, 0.2
  // seconds allows about ten frames, but a loaded machine may manage fewer, so only one is
  // demanded.
  options.maxSeconds = 0.2;
  options.fps = 50;
  Player player(options);
  EXPECT_EQ(player.Run(), 0);
  EXPECT_GE(player.framesRun(), 1);
  EXPECT_TRUE(log.Contains("(the time limit)"));
}

TEST_F(PlayerTest, AMissingAppPackageFailsStartUp) {
  options.data = (folder / "missing").string();
  options.frames = 1;
  Player player(options);
  EXPECT_NE(player.Run(), 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "the app package folder does not exist"));
}

TEST_F(PlayerTest, ATrustedAuthorityLetsRequestsReachPeersItCertifies) {
  peers::WsTestAuthority authority;
  peers::HttpServer server(authority.Issue({"IP:127.0.0.1"}));
  server.Route("/hello", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "hi", {}};
  });
  const std::filesystem::path pem = folder / "root.pem";
  std::ofstream(pem) << authority.certificatePem();
  options.frames = 1;
  // The same server is asked twice, first without its authority and then with it, so the added
  // certificate is the only difference between failure and success.
  for (const bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    // The store outlasts a Player, so each pass starts by dropping what was added before it.
    engine::TrustStore::Reset();
    options.trustAuthorities.clear();
    if (trusted) options.trustAuthorities.push_back(pem.string());
    // Neither outcome of the request writes "none", so finding it after the run means the entry
    // never got to an answer.
    std::string answer = "none";
    Player player(options, [&](engine::GameObject&) {
      auto request = engine::WebRequest::Get(server.Url("/hello"));
      request->SendWebRequest();
      // Blocks inside the entry until the request ends, since the single frame allowed might be
      // over before the reply arrives.
      ASSERT_TRUE(request->Wait(20));
      answer = request->result() == engine::WebRequestResult::Success ? request->text() : "failed";
    });
    EXPECT_EQ(player.Run(), 0);
    EXPECT_EQ(answer, trusted ? "hi" : "failed");
  }
  // Puts the store back for later tests in this process; the next one expects no added
  // authorities.
  engine::TrustStore::Reset();
}

TEST_F(PlayerTest, ATrustAuthorityWithoutACertificateFailsStartUp) {
  std::ofstream(folder / "url") << "https://127.0.0.1:1\n";
  options.frames = 1;
  // One file exists but holds no certificate, the other does not exist. Both must end in the same
  // status and message. The log is kept across the two passes, but the path in the message ties
  // each check to its own file.
  for (const std::filesystem::path& file : {folder / "url", folder / "missing.pem"}) {
    options.trustAuthorities = {file.string()};
    Player player(options);
    EXPECT_EQ(player.Run(), 2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "--trust-authority: no certificate in " + file.string()));
  }
  EXPECT_TRUE(engine::TrustStore::AddedAuthorities().empty());
}

TEST_F(PlayerTest, ThePipelineRendersTheMainCameraWithThePostProcessPass) {
  // More than one frame, so that an update can read what an earlier frame's rendering left in the
  // material.
  options.frames = 3;
  Player player(options, [](engine::GameObject& persistRoot) {
    // Created in the entry because it needs a running engine, which is there only during Run.
    auto* profile = engine::Engine::Current().CreateObject<render::VolumeProfile>("profile");
    persistRoot.AddComponent<render::Volume>()->SetProfile(profile);
    persistRoot.AddComponent<ReadsOldMovie>();
    // Follows the amount through the whole chain: 0.5 goes into the profile, the volume offers it
    // to the pass, the pass writes it to the material and ReadsOldMovie copies it out.
    Mox::Dravel::PostProcessManager::UpdateOldMovie(profile, true, 0.5f);
    Mox::Dravel::PostProcessManager::StartPostProcess(engine::Camera::main());
  });
  EXPECT_EQ(player.Run(), 0);
  EXPECT_FLOAT_EQ(ReadsOldMovie::amount, 0.5f);
}

}  // namespace
}  // namespace player

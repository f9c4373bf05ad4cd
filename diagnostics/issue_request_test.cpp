/*
 * Runs the reporter against a tracker peer on the loopback and compares what the peer received,
 * down to the bytes. The fixture points a new reporter at the peer; tests set the title and
 * attachments, start a run and step the engine until its routines end or the peer has seen enough.
 * Answers given to the peer bring about refusals, failures and held uploads. The log is checked
 * too, for the expected messages and for the address and keys, which must stay out of it. The last
 * test covers the multipart boundary by itself.
 */
#include "diagnostics/issue_request.h"

#include <gtest/gtest.h>

#include "diagnostics/diagnostics_test_fixture.h"
#include "diagnostics/issue_upload_body.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/screen_capture.h"
#include "tests/peers/issue_tracker_peer.h"
#include "tests/peers/loopback_port.h"

namespace Mox::Dravel {
namespace {

constexpr const char* kProject = "0123456789abcdef01234567";
constexpr const char* kUser = "1234567890123456789";
// Differs from p-fresh, which the peer hands out, so a header shows whether the token request took
// effect.
constexpr const char* kConfiguredToken = "p-00000000-1111-2222-3333-444444444444";
constexpr const char* kPluginId = "ABC_0123456789ABCDEF";
constexpr const char* kSecret = "0123456789ABCDEF0123456789ABCDEF";

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class IssueRequestTest : public DiagnosticsTest {
 protected:
  IssueRequestTest() {
    reporter = engine::GameObject::Create("PersistRoot")->AddComponent<IssueRequest>();
    // Replaces what Awake loaded from the app package, so requests go to the peer.
    reporter->Configure(Config(tracker.baseUrl()));
  }

  static IssueTrackerConfig Config(const std::string& base) {
    return {base, kProject, kUser, kConfiguredToken, kPluginId, kSecret};
  }
  // Files an issue and steps until the reporter has no routine left.
  void File() {
    reporter->Test();
    // The count is the engine's, so this also waits for runs started earlier. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(StepUntil([] { return engine::Engine::Current().routines().count() == 0; }));
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& request : tracker.Requests()) paths.push_back(request.target);
    return paths;
  }
  std::string UploadPath(const std::string& item) const {
    return std::string("/open_api/") + kProject + "/work_item/issue/" + item + "/file/upload";
  }

  peers::IssueTrackerPeer tracker{kProject};
  IssueRequest* reporter = nullptr;
};

TEST_F(IssueRequestTest, AFullRunSendsEachRequestByteExact) {
  reporter->SetTitle("战斗日志 1");
  reporter->SetDesc("see \"it\"");
  reporter->SetUploadFiles({{"events.txt", Bytes("a\nb\n")}});
  File();
  const auto requests = tracker.Requests();
  ASSERT_EQ(requests.size(), 3u);

  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/open_api/authen/plugin_token");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  // This request obtains the token, so it carries none.
  EXPECT_EQ(requests[0].Header("X-PLUGIN-TOKEN"), std::nullopt);
  EXPECT_EQ(requests[0].body, std::string(R"({"plugin_id":")") + kPluginId +
                                  R"(","plugin_secret":")" + kSecret + R"(","type":0})");

  EXPECT_EQ(requests[1].target, std::string("/open_api/") + kProject + "/work_item/create");
  // The token from the first answer has replaced the configured one before the create request is
  // built.
  EXPECT_EQ(requests[1].Header("X-PLUGIN-TOKEN"), "p-fresh");
  EXPECT_EQ(requests[1].Header("X-USER-KEY"), kUser);
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].body,
            R"({"work_item_type_key":"issue","name":"战斗日志 1","field_value_pairs":)"
            R"([{"field_key":"description","field_value":"see \"it\""}]})");

  EXPECT_EQ(requests[2].target, UploadPath("1234"));
  EXPECT_EQ(requests[2].Header("X-PLUGIN-TOKEN"), "p-fresh");
  EXPECT_EQ(requests[2].Header("X-USER-KEY"), kUser);
  const std::string type = requests[2].Header("Content-Type").value_or("");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  const std::string boundary = type.substr(type.find('=') + 1);
  EXPECT_EQ(boundary.size(), 10u);
  EXPECT_EQ(boundary.find_first_not_of("0123456789"), std::string::npos);
  // A blank line ends each part's headers. The CRLF after the file's own last newline belongs to
  // the closing delimiter, so the file stays the four bytes a, LF, b, LF.
  EXPECT_EQ(requests[2].body,
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"field_key\"\r\n\r\nmulti_attachment\r\n"
                "--" +
                boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"events.txt\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\na\nb\n\r\n--" +
                boundary + "--\r\n");
  EXPECT_TRUE(log.Contains("1234"));
  EXPECT_TRUE(log.Contains("Upload success"));
  EXPECT_EQ(reporter->lastItemId, "1234");
  EXPECT_EQ(reporter->plugin_token, "p-fresh");
}

TEST_F(IssueRequestTest, AttachmentsGoOneAfterTheOther) {
  peers::IssueTrackerPeer::Answers answers;
  // The hold is meant to outlast the frames stepped below, so the first upload stays unanswered
  // until Release.
  answers.firstUploadHold = std::chrono::seconds(30);
  tracker.SetAnswers(answers);
  reporter->SetUploadFiles({{"1.txt", Bytes("one")}, {"2.txt", Bytes("two")}});
  reporter->Test();
  ASSERT_TRUE(StepUntil([&] { return tracker.Uploads().size() == 1; }));
  // Fifty frames give a second upload ample chance to start if the routine did not wait for the
  // first answer.
  for (int frame = 0; frame < 50; ++frame) engine.Step(0);
  EXPECT_EQ(tracker.Uploads().size(), 1u);
  tracker.Release();
  ASSERT_TRUE(StepUntil([&] { return tracker.Uploads().size() == 2; }));
  EXPECT_NE(tracker.Uploads()[1].body.find("filename=\"2.txt\""), std::string::npos);
}

TEST_F(IssueRequestTest, RefusedAnswersAreLoggedAndTheRunGoesAsFarAsItCan) {
  // createToken is the token the create request should carry; uploads is how many upload requests
  // should arrive, whatever they are answered.
  struct Case {
    std::string name;
    peers::IssueTrackerPeer::Answers answers;
    std::vector<std::string> logged;
    std::string createToken;
    std::size_t uploads;
  };
  peers::IssueTrackerPeer::Answers tokenRefused;
  // The HTTP status is still a success here, so only the code in the body tells of the refusal.
  tokenRefused.token = R"({"error":{"code":10001},"data":{}})";
  peers::IssueTrackerPeer::Answers tokenDown;
  tokenDown.tokenStatus = 503;
  peers::IssueTrackerPeer::Answers createRefused;
  createRefused.create = R"({"err_code":30014,"err_msg":"no"})";
  peers::IssueTrackerPeer::Answers noId;
  noId.create = R"({"err_code":0})";
  peers::IssueTrackerPeer::Answers uploadFails;
  uploadFails.uploadStatus = 500;
  uploadFails.upload = "disk full";
  peers::IssueTrackerPeer::Answers notJson;
  notJson.token = "<html>";
  const Case cases[] = {
      {"token code", tokenRefused, {"get plugin token failed"}, kConfiguredToken, 2},
      {"token 503", tokenDown, {"Network error: HTTP/1.1 503"}, kConfiguredToken, 2},
      {"token not json", notJson, {"parse"}, kConfiguredToken, 2},
      {"err_code", createRefused, {"err_code 30014"}, "p-fresh", 0},
      {"no id", noId, {"holds no work item id"}, "p-fresh", 0},
      {"upload 500", uploadFails, {"Network error: HTTP/1.1 500", "disk full"}, "p-fresh", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peers::IssueTrackerPeer peer(kProject);
    peer.SetAnswers(c.answers);
    // Configure also puts the configured token back; without it p-fresh from an earlier case could
    // hide a failed token request.
    reporter->Configure(Config(peer.baseUrl()));
    reporter->SetUploadFiles({{"1.txt", Bytes("one")}, {"2.txt", Bytes("two")}});
    log.Clear();
    File();
    for (const std::string& text : c.logged) EXPECT_TRUE(log.Contains(text)) << text;
    const auto requests = peer.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("X-PLUGIN-TOKEN"), c.createToken);
    // A failed token step still leads to both uploads, and both go out even when each is answered
    // 500, but without an item id there are none.
    EXPECT_EQ(peer.Uploads().size(), c.uploads);
    // The whole log of each case is searched, because the status lines and answers logged above
    // come from outside this component.
    for (const auto& entry : log.entries()) {
      EXPECT_EQ(entry.text.find("127.0.0.1"), std::string::npos) << entry.text;
      EXPECT_EQ(entry.text.find(kSecret), std::string::npos) << entry.text;
      EXPECT_EQ(entry.text.find(kProject), std::string::npos) << entry.text;
    }
  }
}

TEST_F(IssueRequestTest, WithoutAttachmentsOnlyTheItemIsCreated) {
  File();
  EXPECT_EQ(Paths(),
            (std::vector<std::string>{"/open_api/authen/plugin_token",
                                      std::string("/open_api/") + kProject + "/work_item/create"}));
}

TEST_F(IssueRequestTest, NamesAndIdsAreQuotedForTheirPlace) {
  peers::IssueTrackerPeer::Answers answers;
  // A slash or question mark left as it is would change the path, so a/b?c must arrive as
  // a%2Fb%3Fc.
  answers.create = R"({"err_code":0,"data":"a/b?c"})";
  tracker.SetAnswers(answers);
  // The quote would end the filename value and the line break its header line; the Chinese
  // characters pass unchanged.
  reporter->SetUploadFiles({{"战斗\"x\r\n.txt", Bytes("z")}});
  File();
  ASSERT_EQ(tracker.Uploads().size(), 1u);
  EXPECT_EQ(tracker.Uploads()[0].target, UploadPath("a%2Fb%3Fc"));
  EXPECT_NE(tracker.Uploads()[0].body.find("filename=\"战斗%22x%0D%0A.txt\"\r\n"),
            std::string::npos);
}

TEST_F(IssueRequestTest, EachRunKeepsWhatItWasStartedWith) {
  peers::IssueTrackerPeer::Answers answers;
  answers.firstUploadHold = std::chrono::seconds(30);
  tracker.SetAnswers(answers);
  reporter->SetTitle("first");
  reporter->SetUploadFiles({{"first.txt", Bytes("1")}});
  reporter->Test();
  ASSERT_TRUE(StepUntil([&] { return tracker.Uploads().size() == 1; }));
  reporter->SetTitle("second");
  // The first run holds its own copies, so these values reach only the run that File starts.
  reporter->SetUploadFiles({{"second.txt", Bytes("2")}});
  tracker.Release();
  File();
  const auto uploads = tracker.Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_NE(uploads[0].body.find("first.txt"), std::string::npos);
  EXPECT_NE(uploads[1].body.find("second.txt"), std::string::npos);
}

TEST_F(IssueRequestTest, AnUnusableTrackerWarnsOnceAndSendsNothing) {
  // No address, a plain http host, and one that merely begins like the loopback.
  for (const std::string& base :
       {std::string(), std::string("http://example.com"), std::string("http://127.0.0.10:8080")}) {
    // Configure resets the warned flag, so each address yields one warning from its two calls.
    reporter->Configure(Config(base));
    log.Clear();
    reporter->Test();
    reporter->Test();
    engine.Step(0);
    std::size_t warnings = 0;
    for (const auto& entry : log.entries()) {
      if (entry.text == IssueRequest::kNotConfigured) ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << base;
  }
  reporter->Configure({tracker.baseUrl(), kProject, kUser, kConfiguredToken, "", kSecret});
  reporter->Test();
  engine.Step(0);
  EXPECT_TRUE(tracker.Requests().empty());
  EXPECT_FALSE(log.Contains("example.com"));
}

TEST_F(IssueRequestTest, AnUnreachableTrackerIsNamedWithoutItsAddress) {
  // Nothing listens there, so the request fails without a status line and gets the general text
  // rather than curl's, which names host and port.
  reporter->Configure(Config("http://127.0.0.1:" + std::to_string(peers::UnusedLoopbackPort())));
  File();
  EXPECT_TRUE(log.Contains("Network error: the issue tracker could not be reached"));
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.text.find("127.0.0.1"), std::string::npos) << entry.text;
  }
}

TEST_F(IssueRequestTest, TheFirstReporterStaysTheInstanceWhileAlive) {
  EXPECT_EQ(IssueRequest::GetInstance(), reporter);
  auto* second = engine::GameObject::Create("other")->AddComponent<IssueRequest>();
  EXPECT_EQ(IssueRequest::GetInstance(), reporter);
  engine::DestroyImmediate(reporter->gameObject());
  // The second component found an instance when it awoke and is not promoted now; the third awakes
  // with none alive and takes the place.
  EXPECT_EQ(IssueRequest::GetInstance(), nullptr);
  auto* third = engine::GameObject::Create("third")->AddComponent<IssueRequest>();
  EXPECT_EQ(IssueRequest::GetInstance(), third);
  EXPECT_NE(second, third);
}

TEST_F(IssueRequestTest, TheScreenshotBecomesTheOnlyAttachment) {
  // Two pixels of four bytes in one row; PNG is lossless, so decoding must give the same eight
  // bytes.
  engine::ScreenCapture::SetScreenImage({2, 1, {1, 2, 3, 255, 4, 5, 6, 255}, {}});
  reporter->SetUploadFiles({{"old.txt", Bytes("x")}});
  // The routine waits for the end of the frame, so the attachment is replaced only during the step
  // below.
  reporter->StartCoroutine(reporter->CaptureScreenAndConvertToPNG());
  EXPECT_EQ(reporter->uploadFiles.size(), 1u);
  engine.Step(0);
  ASSERT_EQ(reporter->uploadFiles.size(), 1u);
  EXPECT_EQ(reporter->uploadFiles[0].fileName, "screenshot.png");
  const engine::DecodedImage png = engine::Texture2D::Decode(reporter->uploadFiles[0].bytes);
  EXPECT_EQ(png.pixels, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST_F(IssueRequestTest, WorkTypesAreLogged) {
  reporter->StartCoroutine(reporter->GetWorkTypes());
  ASSERT_TRUE(StepUntil([&] { return log.Contains(R"("type_key":"issue")"); }));
  // GetWorkTypes asks for no token first, so its own request is number 0.
  EXPECT_EQ(tracker.Requests()[0].Header("X-USER-KEY"), kUser);
}

TEST(IssueUploadBodyTest, TheBoundaryNeverOccursInTheFile) {
  engine::Engine engine;
  engine::Random::Script({0.5f, 0.25f});
  const std::string first = IssueUploadBody::DrawBoundary({});
  // The same script makes the second call draw the value of first again. The bytes now hold it, so
  // it is rejected and another number is drawn.
  engine::Random::Script({0.5f, 0.25f});
  const std::vector<std::uint8_t> holding = Bytes("xx" + first + "yy");
  const std::string redrawn = IssueUploadBody::DrawBoundary(holding);
  EXPECT_NE(redrawn, first);
  EXPECT_EQ(redrawn.size(), 10u);
}

}  // namespace
}  // namespace Mox::Dravel

/*
 * Runs the platform requests end to end against a local TLS peer and checks three things: the
 * forms the peer received, the statistics events and the results given to the SDK callback. The
 * fixture starts the peer, points the configuration at it, initialises the SDK and fixes the
 * clock; each test then sets the peer's replies and calls CVPlatformHttp directly. The blocking
 * calls have finished when they return, so the assertions follow without waiting. Results and
 * events pile up within a test, so tests that make several requests clear them in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "platform/engine/frame_stepping.h"
#include "platform_sdk/base64.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_platform_http.h"
#include "platform_sdk/platform_test_fixture.h"

namespace CorvelFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fixed clock makes the time fields, and the signatures computed over them, predictable.
constexpr std::int64_t kTestTime = 1700000000;

// The platform requests against the TLS SDK peer, which checks every form.
class PlatformHttpTest : public PlatformTest {
 protected:
  // The order matters: the peer must exist before its address can go into the configuration, and
  // InitSdk runs once that configuration is in place.
  PlatformHttpTest() {
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret);
    server->SetClientSecret(kClientSecret);
    Configure(server->Url());
    InitSdk();
    CorvelBasecore::CVUtil::SetClock(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(kTestTime)); });
  }

  // The plan ignores its argument, so the path gives the same reply to each request until another
  // plan is set.
  void Answer(const std::string& path, peers::SdkReply reply) {
    server->SetPlan(path, [reply](std::size_t) { return reply; });
  }
  std::vector<peers::SdkUpload> Sent(const std::string& path) const {
    return server->Uploads(path);
  }
  // The marker lets an assertion tell a field that was not sent from one sent empty.
  static std::string FieldOf(const peers::SdkUpload& upload, const std::string& key) {
    for (const auto& [name, value] : upload.fields) {
      if (name == key) return value;
    }
    return "<none>";
  }
  static void FillGameData() {
    CVGameData& data = CVGameData::instance();
    data.uuid = "u1";
    data.sdk_uuid = "s1";
    data.server_id = "3";
    data.role_id = "r1";
  }
};

TEST_F(PlatformHttpTest, AVerifiedLoginIsTheAnswerTextAfterTheGameDataTookTheTicket) {
  CVPlatformHttp::Verify("u1", "tok");
  ASSERT_EQ(results.size(), 1u);
  // A recorded result is the module, the function and the result text joined by spaces; cutting
  // the prefix leaves the answer body, which must arrive unchanged.
  const std::string body = results[0].substr(std::string("platform_sdk login ").size());
  EXPECT_THAT(body, ::testing::StartsWith(R"({"code":200,"msg":"ok","data":{"cvdk_ticket":")"));
  EXPECT_EQ(*CVGameData::instance().uuid, "uuid-u1");
  EXPECT_EQ(*CVGameData::instance().sdk_uuid, "sdk-u1");
  // 5008 marks the accepted answer and precedes 5002, which the login callback sends.
  EXPECT_THAT(Events(),
              ElementsAre("5 开始验证 5005 ", "5 客户端验证成功 5008 ", "5 SDK登录成功 5002 "));
  const auto sent = Sent(peers::SdkServer::kVerifyPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FieldOf(sent[0], "user_id"), "u1");
  EXPECT_EQ(FieldOf(sent[0], "token"), "tok");
  EXPECT_EQ(FieldOf(sent[0], "data"), Base64Encode("{}"));
}

// Covers the ways a verification can fail: 250 lies within 201 to 300 and gives -101, 301 lies
// just outside and gives -1, and a bad status, an unparsable body or a missing ticket gives -100.
// For the last three only the start of the message is compared, so the error wording may change.
TEST_F(PlatformHttpTest, VerificationFailuresBecomeLoginResults) {
  struct Case {
    const char* name;
    peers::SdkReply reply;
    std::string resultStart;
    std::string lastEvent;
  };
  peers::SdkReply risk;
  risk.code = 250;
  risk.msg = "m";
  peers::SdkReply other;
  other.code = 301;
  other.msg = "no";
  peers::SdkReply status;
  status.status = 500;
  peers::SdkReply notJson;
  notJson.body = "<html>";
  peers::SdkReply noTicket;
  noTicket.data = nlohmann::ordered_json::object();
  const Case cases[] = {
      {"risk", risk, R"({"code":-101,"msg":"m"})", "5 客户端验证失败 5009 m"},
      {"other code", other, R"({"code":-1,"msg":"no"})", "5 客户端验证失败 5009 no"},
      {"status 500", status, R"({"code":-100,"msg":")", "5 客户端验证失败 5009 "},
      {"not JSON", notJson, R"({"code":-100,"msg":")", "5 客户端验证失败 5009 "},
      {"no ticket", noTicket, R"({"code":-100,"msg":")", "5 客户端验证失败 5009 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Results and events are cleared for each case, so the single result and the last event belong
    // to this request alone.
    results.clear();
    ClearEvents();
    server->SetPlan(peers::SdkServer::kVerifyPath,
                    [reply = c.reply](std::size_t) { return reply; });
    CVPlatformHttp::Verify("u1", "tok", R"({"k":1})");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0], ::testing::StartsWith("platform_sdk login " + c.resultStart));
    ASSERT_FALSE(Events().empty());
    EXPECT_THAT(Events().back(), ::testing::StartsWith(c.lastEvent));
  }
  const auto sent = Sent(peers::SdkServer::kVerifyPath);
  EXPECT_EQ(FieldOf(sent.back(), "data"), Base64Encode(R"({"k":1})"));
  ClearEvents();
  results.clear();
  Answer(peers::SdkServer::kVerifyPath, noTicket);
  CVPlatformHttp::Verify("u1", "tok");
  // Without a ticket the login fails late: the 5008 and 5002 events are already out when reading
  // the ticket throws, and 5009 follows them.
  EXPECT_THAT(Events(),
              ElementsAre("5 开始验证 5005 ", "5 客户端验证成功 5008 ", "5 SDK登录成功 5002 ",
                          ::testing::StartsWith("5 客户端验证失败 5009 ")));
}

// The peer holds its reply past the shortened timeout, so the blocking call must give up by
// itself. Releasing the reply and stepping three frames then shows that a late answer adds no
// second login result.
TEST_F(PlatformHttpTest, AHeldVerificationEndsAtTheTimeoutAndFramesGoOn) {
  CVRequest::SetTimeout(1);
  peers::SdkReply held;
  held.held = true;
  Answer(peers::SdkServer::kVerifyPath, held);
  CVPlatformHttp::Verify("u1", "tok");
  EXPECT_THAT(results, ElementsAre(R"(platform_sdk login {"code":-100,"msg":"Request timeout"})"));
  server->Release();
  engine::StepFrames(engine, 3);
  EXPECT_EQ(results.size(), 1u);
}

// The callback throws while the successful login is being reported. That error could travel back
// through Verify's success lambda into its failure handler and report the login again; the count
// of one pins down that it does not.
TEST_F(PlatformHttpTest, ARaisingResultCallbackOnASuccessfulLoginGivesOneLoginResult) {
  int calls = 0;
  Corvel::GetInstance().Init([&](const std::string&, const std::string& func, const std::string&) {
    if (func == "login") ++calls;
    throw std::runtime_error("script broke");
  });
  CVPlatformHttp::Verify("u1", "tok");
  EXPECT_EQ(calls, 1);
}

TEST_F(PlatformHttpTest, CreateOrderPostsThePaymentFormSigned) {
  // The game data and the channel answer must be set before the form is built, since
  // generatePaymentParams reads both at that moment.
  FillGameData();
  Handler().answers["getChannel"] = "ch";
  const CVPlatformHttp::Form form = CVPlatformHttp::generatePaymentParams("6", "p1", "Gem", "x");
  std::string got;
  CVPlatformHttp::CreateOrder(
      form,
      [&](std::int64_t code, const reflect::Map& data) {
        got = std::to_string(code) + " " + TextForm(reflect::Value(data));
      },
      [&](std::int64_t code, const std::string& text) {
        got = "failure " + std::to_string(code) + text;
      });
  EXPECT_EQ(got, R"(200 {"order_id":"o-1","real_pid":"p-1"})");
  EXPECT_THAT(Events(), ElementsAre("7 创建订单号 7002 ",
                                    R"(7 请求成功 7005 {"order_id":"o-1","real_pid":"p-1"})"));
  const auto sent = Sent(peers::SdkServer::kCreateOrderPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FieldOf(sent[0], "time"), "1700000000");
  EXPECT_EQ(FieldOf(sent[0], "server_open_time"), "0");
  EXPECT_EQ(FieldOf(sent[0], "channel_id"), "ch");
  // The id comes from the fixture's configuration, while the signature covers only sdk_uuid and
  // the time.
  EXPECT_EQ(FieldOf(sent[0], "cvdk_conf_id"), "77");
  EXPECT_EQ(FieldOf(sent[0], "sign"),
            peers::SdkSignature("sdk_uuid=s1&time=1700000000", kClientSecret));

  // Here 500 is the code inside the answer, not the HTTP status, so the refusal carries the
  // server's message. The success callback may be null because this branch does not use it.
  peers::SdkReply refused;
  refused.code = 500;
  refused.msg = "sold out";
  Answer(peers::SdkServer::kCreateOrderPath, refused);
  ClearEvents();
  CVPlatformHttp::CreateOrder(form, nullptr, [&](std::int64_t code, const std::string& text) {
    got = std::to_string(code) + " " + text;
  });
  EXPECT_EQ(got, "500 sold out");
  EXPECT_THAT(Events(), ElementsAre("7 创建订单号 7002 ", "7 请求失败 7006 sold out"));
}

TEST_F(PlatformHttpTest, ThePaymentFormNeedsTheGameDataAndTheConfiguration) {
  // With no game data filled in yet, the first required id that is unset makes the call throw.
  EXPECT_THROW(CVPlatformHttp::generatePaymentParams("6", "p1", "Gem", "x"), std::exception);
  FillGameData();
  CVGameData::instance().server_open_time = "1699";
  // The check goes by position: counting from 0, server_open_time is field 14, so adding or moving
  // a field before it breaks this line.
  EXPECT_EQ(CVPlatformHttp::generatePaymentParams("6", "p1", "Gem", "x")[14],
            std::make_pair(std::string("server_open_time"), std::string("1699")));
  // With the configuration gone, both building a form and posting one must throw, and the request
  // count shows that nothing reached the peer.
  CVConfigModule::Reset();
  EXPECT_THROW(CVPlatformHttp::generatePaymentParams("6", "p1", "Gem", "x"), std::exception);
  EXPECT_THROW(CVPlatformHttp::HttpPost("order", {}, nullptr, nullptr), std::exception);
  EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(PlatformHttpTest, OrderCustomAndTheToken) {
  std::string got;
  auto failure = [&](std::int64_t code, const std::string& text) {
    got = "failure " + std::to_string(code) + " " + text;
  };
  CVPlatformHttp::Order(
      {{"order_id", "o-1"}},
      [&](std::int64_t code, const std::string& text) { got = std::to_string(code) + " " + text; },
      failure);
  EXPECT_EQ(got, R"(200 {"status":"paid"})");
  EXPECT_EQ(FieldOf(Sent(peers::SdkServer::kOrderPath)[0], "order_id"), "o-1");

  // The form holds only the caller's own field; Custom adds the id, time and signature, which are
  // compared below with the peer's computation.
  CVPlatformHttp::Custom(
      {{"a", "b"}}, "77",
      [&](std::int64_t code, const reflect::Map& data) {
        got = std::to_string(code) + " " + TextForm(reflect::Value(data));
      },
      failure);
  EXPECT_EQ(got, R"(200 {"answer":"yes"})");
  const auto custom = Sent(peers::SdkServer::kCustomPath);
  ASSERT_EQ(custom.size(), 1u);
  EXPECT_EQ(FieldOf(custom[0], "time"), "1700000000");
  EXPECT_EQ(FieldOf(custom[0], "sign"),
            peers::SdkSignature("cvdk_conf_id=77&time=1700000000", kClientSecret));

  peers::SdkReply missing;
  missing.code = 404;
  missing.msg = "nope";
  Answer(peers::SdkServer::kOrderPath, missing);
  // A null success and an empty form are enough here, as the refusal goes straight to the failure
  // callback with the answer's code and message.
  CVPlatformHttp::Order({}, nullptr, failure);
  EXPECT_EQ(got, "failure 404 nope");

  Handler().answers["getChannel"] = "ch";
  EXPECT_EQ(CVPlatformHttp::generateToken("tok"),
            Base64Encode(Base64Encode("tok") + "&77&ch&1700000000&1"));
}

// The first half throws from the failure callback itself: it must not run again with -1, and the
// exception must not leave HttpPost. The second half throws from success, which must arrive as one
// failure with -1 and the exception's text.
TEST_F(PlatformHttpTest, TheFailureCallbackRunsOnceAndSuccessErrorsFail) {
  peers::SdkReply status;
  status.status = 503;
  Answer(peers::SdkServer::kOrderPath, status);
  std::vector<std::string> failures;
  CVPlatformHttp::HttpPost("order", {}, nullptr, [&](std::int64_t code, const std::string&) {
    failures.push_back(std::to_string(code));
    throw std::runtime_error("handler broke");
  });
  EXPECT_THAT(failures, ElementsAre("503"));

  failures.clear();
  // The peer checks each form, so a complete verify form is needed to get an accepted answer and
  // reach the success callback. "e30=" is the Base64 of "{}".
  CVPlatformHttp::HttpPost(
      "verify",
      {{"user_id", "u"},
       {"token", "t"},
       {"data", "e30="},
       {"sdk", R"({"device_id":"d","device_cookie":"c"})"}},
      [](std::int64_t, const std::string&) { throw std::runtime_error("bad"); },
      [&](std::int64_t code, const std::string& text) {
        failures.push_back(std::to_string(code) + " " + text);
      });
  EXPECT_THAT(failures, ElementsAre("-1 bad"));
}

// One peer has a certificate for another host name, the other a certificate from a different
// authority. Both must be refused during the TLS handshake, so the login fails with -100 and
// neither peer sees a request, which means the token was not sent.
TEST_F(PlatformHttpTest, AMisnamedOrUntrustedPeerFailsTheVerification) {
  peers::WsTestAuthority stranger;
  const peers::SdkServer misnamed(authority, kAppId, kSecret, {"DNS:elsewhere.example"});
  const peers::SdkServer untrusted(stranger, kAppId, kSecret);
  for (const peers::SdkServer* peer : {&misnamed, &untrusted}) {
    results.clear();
    CVConfigModule::cvdk_config->server_url = {peer->Url()};
    CVPlatformHttp::Verify("u1", "tok");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0], ::testing::StartsWith(R"(platform_sdk login {"code":-100,"msg":")"));
    EXPECT_EQ(peer->RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace CorvelFramework

/*
 * Runs role queries and the blocking HTTP calls against a local TLS peer and checks both what the
 * peer received and what came back. RolesTest routes queries through Corvel, so configuration,
 * signing, routine host and conversion take part, and frames are stepped until a result arrives.
 * BlockingRequestTest calls HttpGet and HttpPost directly on the shared module and records what
 * the callbacks get. A test that needs a special reply sets the peer's plan for that path before
 * sending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/frame_stepping.h"
#include "platform_sdk/cv_gserver_module.h"
#include "platform_sdk/cv_request.h"
#include "platform_sdk/platform_test_fixture.h"

namespace CorvelFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// The space shows whether escaping and signing are kept apart: "game 1" travels as game%201 but is
// signed with the plain space. The key has non-ASCII characters, so it must be used as bytes.
constexpr const char* kRoleAppId = "game 1";
constexpr const char* kRoleAppKey = "角色-key";

// Role queries routed to the game-server module, answered by the TLS SDK peer, which checks the
// query's order, escaping and signature.
class RolesTest : public PlatformTest {
 protected:
  RolesTest() {
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret);
    server->SetRoleKey(kRoleAppId, kRoleAppKey);
    ConfigureRoles(R"({"server_url": ")" + server->Url() + R"(", "app_id": ")" + kRoleAppId +
                   R"(", "app_key": ")" + kRoleAppKey + "\"}");
    // Pins the time to 1700000000, the timestamp the expected signatures and queries are built
    // with.
    CorvelBasecore::CVUtil::SetClock(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); });
  }

  // extr is pasted in as raw JSON, so a test can leave settings out. The closing InitSdk hands
  // them to the module's init.
  void ConfigureRoles(const std::string& extr) {
    Configure(
        "https://127.0.0.1:9", "TestPlatformHandler",
        R"(, "server_sdk": {"jar_name": "CVGServerModule", "sdk_list": [{"jar_name": "gs", "extr": )" +
            extr + "}]}");
    InitSdk();
  }
  // Routes the query and steps frames until its result came.
  std::string Query(const std::string& param) {
    // Cleared first, so that the count below covers this query alone and catches a second result.
    // Queries refused at once pass StepUntil as well, their result being there already.
    results.clear();
    Corvel::GetInstance().Call("server_sdk", "queryGameRoles", param);
    EXPECT_TRUE(StepUntil([this] { return !results.empty(); }));
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? "" : results[0];
  }
  void Answer(peers::SdkReply reply) {
    // The plan ignores the request index, so repeated requests on the path get the same reply.
    server->SetPlan(peers::SdkServer::kRolesPath, [reply](std::size_t) { return reply; });
  }
  static constexpr const char* kParam = R"({"uuid": "u 1", "op_group": "g/1"})";
};

TEST_F(RolesTest, MissingParametersAnswerAtOnceOpGroupFirst) {
  EXPECT_EQ(Query(R"({"uuid":"u1"})"),
            R"(server_sdk queryGameRoles {"code":-1,"msg":"缺少op_group参数，请检查"})");
  EXPECT_EQ(Query(R"({"op_group":"g"})"),
            R"(server_sdk queryGameRoles {"code":-1,"msg":"缺少uuid参数，请检查"})");
  // With both keys missing the answer names op_group, the first one checked.
  EXPECT_EQ(Query("{}"),
            R"(server_sdk queryGameRoles {"code":-1,"msg":"缺少op_group参数，请检查"})");
  // Only the start is compared, since the rest is the JSON parser's own wording.
  EXPECT_THAT(Query("not json"), StartsWith(R"(server_sdk queryGameRoles {"code":-1,"msg":")"));
  EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(RolesTest, TheQueryIsSortedEscapedAndSignedOverAppIdAndTimestamp) {
  // The role list is JSON text inside a JSON text, hence the escaped quotes. Text members without
  // a value show as null and numeric ones as 0.
  EXPECT_EQ(
      Query(kParam),
      R"(server_sdk queryGameRoles {"code":200,"data":"[{\"app_id\":\"game 1\",\"uuid\":\"u 1\",\"user_id\":null,\"server_id\":\"s1\",\"name\":\"hero\",\"op_group\":\"g/1\",\"extend\":null,\"level\":12,\"vip\":0,\"offline_time\":0}]","msg":"成功"})");
  const auto sent = server->Uploads(peers::SdkServer::kRolesPath);
  ASSERT_EQ(sent.size(), 1u);
  const std::string sign = peers::SdkSignature("app_id=game 1&timestamp=1700000000", kRoleAppKey);
  // The code sets uuid first, but the keys arrive sorted from app_id to uuid. "g/1" is sent as
  // g%2F1, and the signature is escaped too although it was made over unescaped text.
  EXPECT_EQ(sent[0].query, "app_id=game%201&op_group=g%2F1&sign=" + peers::EscapeQueryValue(sign) +
                               "&timestamp=1700000000&uuid=u%201");
}

TEST_F(RolesTest, AnswersBecomeRoleListsOrFailures) {
  struct Case {
    const char* name;
    peers::SdkReply reply;
    std::string result;
  };
  // An empty roles array is a valid answer and gives "[]", unlike a missing one.
  peers::SdkReply empty;
  empty.code = 0;
  empty.data = nlohmann::ordered_json{{"roles", nlohmann::ordered_json::array()}};
  peers::SdkReply noRoles;
  noRoles.data = nlohmann::ordered_json::object();
  peers::SdkReply notJson;
  notJson.body = "<html>";
  // A 502 takes the failure branch of asyncHttpGet, so ConvertObj is not reached.
  peers::SdkReply status;
  status.status = 502;
  // Results are compared as prefixes; the failure cases stop at the opening quote of the message,
  // whose wording is left open.
  const Case cases[] = {
      {"empty list, code ignored", empty, R"({"code":200,"data":"[]","msg":"成功"})"},
      {"no roles", noRoles, R"({"code":-1,"msg":")"},
      {"not JSON", notJson, R"({"code":-1,"msg":")"},
      {"transport", status, R"({"code":-1,"msg":")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.reply);
    EXPECT_THAT(Query(kParam), StartsWith("server_sdk queryGameRoles " + c.result));
  }
}

TEST_F(RolesTest, AnUnconfiguredModuleAnswersAtOnceAndSendsNothing) {
  // init stores the domain, logs the missing app_id and stops, so the query is refused before a
  // request is made.
  ConfigureRoles(R"({"server_url": "https://127.0.0.1:9"})");
  EXPECT_TRUE(log.Contains("server_sdk param handler:"));
  EXPECT_THAT(Query(kParam), StartsWith(R"(server_sdk queryGameRoles {"code":-1,"msg":")"));
  EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(RolesTest, AMisnamedPeerFailsTheQuery) {
  const peers::SdkServer misnamed(authority, kAppId, kSecret, {"DNS:elsewhere.example"});
  // Replacing just the domain keeps the app id and key valid, so the query gets as far as
  // connecting. The peer's certificate names another host, and its request count stays 0 because
  // the connection fails before any request is sent.
  CVGServerModule::GetInstance().domain = misnamed.Url();
  EXPECT_THAT(Query(kParam), StartsWith(R"(server_sdk queryGameRoles {"code":-1,"msg":")"));
  EXPECT_EQ(misnamed.RequestCount(), 0u);
}

// The blocking forms, which nothing in the SDK calls: what each callback got, "code text".
class BlockingRequestTest : public RolesTest {
 protected:
  CVGServerModule::TextCallback Note(const char* which) {
    // An entry reads like "success 200 roles", which lets a test check callback, code, text and
    // number of calls in one comparison.
    return [this, which](std::int64_t code, const std::string& text) {
      calls.push_back(std::string(which) + " " + std::to_string(code) + " " + text);
    };
  }
  // The role query that the peer accepts.
  static reflect::Map SignedQuery() {
    reflect::Map query;
    query.Set("uuid", "u 1");
    query.Set("op_group", "g");
    query.Set("app_id", kRoleAppId);
    query.Set("timestamp", "1700000000");
    // Signed with the same app id and timestamp as set above; changing one of them without the
    // other breaks the signature.
    query.Set("sign", peers::SdkSignature("app_id=game 1&timestamp=1700000000", kRoleAppKey));
    return query;
  }
  static peers::SdkReply Body(const char* body) {
    peers::SdkReply reply;
    reply.body = body;
    return reply;
  }
  std::vector<std::string> calls;
};

TEST_F(BlockingRequestTest, HttpGetSendsTheSortedQueryAndRaisesCallbackErrors) {
  Answer(Body("roles"));
  CVGServerModule::GetInstance().HttpGet("server/roles", SignedQuery(), Note("success"),
                                         Note("failure"));
  EXPECT_THAT(calls, ElementsAre("success 200 roles"));
  const auto sent = server->Uploads(peers::SdkServer::kRolesPath);
  ASSERT_EQ(sent.size(), 1u);
  // The map is filled starting with uuid, yet app_id leads the query, so the blocking form sorts
  // like the routed one.
  EXPECT_THAT(sent[0].query, StartsWith("app_id=game%201&op_group=g&sign="));

  calls.clear();
  CVGServerModule::GetInstance().HttpGet("elsewhere", {}, Note("success"), Note("failure"));
  EXPECT_THAT(calls, ElementsAre(StartsWith("failure 404 ")));

  calls.clear();
  // HttpGet puts no guard around its callbacks: the error reaches the caller, and failure is not
  // called on top of it.
  EXPECT_THROW(CVGServerModule::GetInstance().HttpGet(
                   "server/roles", SignedQuery(),
                   [](std::int64_t, const std::string&) { throw std::runtime_error("broke"); },
                   Note("failure")),
               std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

TEST_F(BlockingRequestTest, HttpPostPostsTheFormAndFailsOnce) {
  CVGServerModule& module = CVGServerModule::GetInstance();
  peers::SdkReply status;
  status.status = 503;
  // The index counts from 0, so the first and third posts get "stored" and the second gets 503,
  // which is the order the three parts below depend on.
  server->SetPlan(peers::SdkServer::kOrderPath,
                  [status](std::size_t index) { return index == 1 ? status : Body("stored"); });
  module.HttpPost("order", {{"b", "2 2"}, {"a", "1"}}, Note("success"), Note("failure"));
  EXPECT_THAT(calls, ElementsAre("success 200 stored"));
  const auto sent = server->Uploads(peers::SdkServer::kOrderPath);
  ASSERT_EQ(sent.size(), 1u);
  // Form fields keep the order they were given, "b" before "a", unlike the sorted GET query.
  EXPECT_EQ(sent[0].fields, (peers::SdkFields{{"b", "2 2"}, {"a", "1"}}));

  calls.clear();
  // This handler throws after noting its call, so a second entry in calls would mean that its own
  // error had been reported back to it.
  module.HttpPost("order", {}, Note("success"), [this](std::int64_t code, const std::string&) {
    calls.push_back(std::to_string(code));
    throw std::runtime_error("handler broke");
  });
  EXPECT_THAT(calls, ElementsAre("503"));
  EXPECT_TRUE(log.Contains("server_sdk request failure handler:handler broke"));

  calls.clear();
  // The post itself succeeds; the error comes from the success callback and is passed to failure
  // as -1 with its message.
  module.HttpPost(
      "order", {}, [](std::int64_t, const std::string&) { throw std::runtime_error("bad"); },
      Note("failure"));
  EXPECT_THAT(calls, ElementsAre("failure -1 bad"));
}

TEST_F(BlockingRequestTest, AHeldAnswerEndsBothFormsAtTheTimeoutAndFramesGoOn) {
  // Must be set before the calls, since each blocks until this limit runs out.
  CVRequest::SetTimeout(1);
  peers::SdkReply held;
  held.held = true;
  Answer(held);
  server->SetPlan(peers::SdkServer::kOrderPath, [held](std::size_t) { return held; });
  CVGServerModule& module = CVGServerModule::GetInstance();
  module.HttpGet("server/roles", SignedQuery(), Note("success"), Note("failure"));
  module.HttpPost("order", {}, Note("success"), Note("failure"));
  EXPECT_THAT(calls, ElementsAre("failure -1 Request timeout", "failure -1 Request timeout"));
  // Lets the peer send its held answers now, after both requests have timed out. The frames
  // stepped next would deliver them if a request were still listening, so the count must stay at
  // 2.
  server->Release();
  engine::StepFrames(engine, 3);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace CorvelFramework

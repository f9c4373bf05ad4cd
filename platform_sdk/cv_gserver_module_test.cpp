#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform_sdk/cv_gserver_module.h"
#include "platform_sdk/platform_test_fixture.h"

namespace CorvelFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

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
    CorvelBasecore::CVUtil::SetClock(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); });
  }

  void ConfigureRoles(const std::string& extr) {
    Configure(
        "https://127.0.0.1:9", "TestPlatformHandler",
        R"(, "server_sdk": {"jar_name": "CVGServerModule", "sdk_list": [{"jar_name": "gs", "extr": )" +
            extr + "}]}");
    InitSdk();
  }
  // Routes the query and steps frames until its result came.
  std::string Query(const std::string& param) {
    results.clear();
    Corvel::GetInstance().Call("server_sdk", "queryGameRoles", param);
    EXPECT_TRUE(StepUntil([this] { return !results.empty(); }));
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? "" : results[0];
  }
  void Answer(peers::SdkReply reply) {
    server->SetPlan(peers::SdkServer::kRolesPath, [reply](std::size_t) { return reply; });
  }
  static constexpr const char* kParam = R"({"uuid": "u 1", "op_group": "g/1"})";
};

TEST_F(RolesTest, MissingParametersAnswerAtOnceOpGroupFirst) {
  EXPECT_EQ(Query(R"({"uuid":"u1"})"),
            R"(server_sdk queryGameRoles {"code":-1,"msg":"缺少op_group参数，请检查"})");
  EXPECT_EQ(Query(R"({"op_group":"g"})"),
            R"(server_sdk queryGameRoles {"code":-1,"msg":"缺少uuid参数，请检查"})");
  EXPECT_EQ(Query("{}"),
            R"(server_sdk queryGameRoles {"code":-1,"msg":"缺少op_group参数，请检查"})");
  EXPECT_THAT(Query("not json"), StartsWith(R"(server_sdk queryGameRoles {"code":-1,"msg":")"));
  EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(RolesTest, TheQueryIsSortedEscapedAndSignedOverAppIdAndTimestamp) {
  EXPECT_EQ(
      Query(kParam),
      R"(server_sdk queryGameRoles {"code":200,"data":"[{\"app_id\":\"game 1\",\"uuid\":\"u 1\",\"user_id\":null,\"server_id\":\"s1\",\"name\":\"hero\",\"op_group\":\"g/1\",\"extend\":null,\"level\":12,\"vip\":0,\"offline_time\":0}]","msg":"成功"})");
  const auto sent = server->Uploads(peers::SdkServer::kRolesPath);
  ASSERT_EQ(sent.size(), 1u);
  const std::string sign = peers::SdkSignature("app_id=game 1&timestamp=1700000000", kRoleAppKey);
  EXPECT_EQ(sent[0].query, "app_id=game%201&op_group=g%2F1&sign=" + peers::EscapeQueryValue(sign) +
                               "&timestamp=1700000000&uuid=u%201");
}

TEST_F(RolesTest, AnswersBecomeRoleListsOrFailures) {
  struct Case {
    const char* name;
    peers::SdkReply reply;
    std::string result;
  };
  peers::SdkReply empty;
  empty.code = 0;
  empty.data = nlohmann::ordered_json{{"roles", nlohmann::ordered_json::array()}};
  peers::SdkReply noRoles;
  noRoles.data = nlohmann::ordered_json::object();
  peers::SdkReply notJson;
  notJson.body = "<html>";
  peers::SdkReply status;
  status.status = 502;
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
  ConfigureRoles(R"({"server_url": "https://127.0.0.1:9"})");
  EXPECT_TRUE(log.Contains("server_sdk param handler:"));
  EXPECT_THAT(Query(kParam), StartsWith(R"(server_sdk queryGameRoles {"code":-1,"msg":")"));
  EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(RolesTest, AMisnamedPeerFailsTheQuery) {
  const peers::SdkServer misnamed(authority, kAppId, kSecret, {"DNS:elsewhere.example"});
  CVGServerModule::GetInstance().domain = misnamed.Url();
  EXPECT_THAT(Query(kParam), StartsWith(R"(server_sdk queryGameRoles {"code":-1,"msg":")"));
  EXPECT_EQ(misnamed.RequestCount(), 0u);
}

}  // namespace
}  // namespace CorvelFramework

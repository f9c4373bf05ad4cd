/*
 * Drives the SDK's platform module through its public entry points and checks what reaches a
 * recording handler, the result callback and the statistics events. A test configures and
 * initialises the SDK, then routes functions by name or calls the CVPlatformCallback reporters as
 * a platform would. Calls and events are compared as lines of text, so argument order and empty
 * fields count too. Game data is a singleton that keeps its values between calls, and several
 * tests check what is left in it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_platform_callback.h"
#include "platform_sdk/platform_test_fixture.h"

namespace CorvelFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Configures a usable handler before each test body runs. Tests that need a missing one call
// Configure again before they initialise.
class PlatformModuleTest : public PlatformTest {
 protected:
  PlatformModuleTest() { Configure("https://127.0.0.1:9"); }
};

// The first Init passes SdkHost, yet the handler gets null; the second passes no name and the
// handler gets SdkHost. The name is therefore kept between calls and shows up one Init late.
TEST_F(PlatformModuleTest, SetUpInitsTheHandlerWithNoHostNameAtTheFirstInitAndTheNameLater) {
  Corvel::GetInstance().Init("SdkHost", "onMsg", [](auto&&...) {});
  EXPECT_THAT(Handler().calls, ElementsAre(R"(init {"app":"a1"})", "setGameObjectName null"));
  Handler().calls.clear();
  Corvel::GetInstance().Init([](auto&&...) {});
  EXPECT_THAT(Handler().calls, ElementsAre(R"(init {"app":"a1"})", "setGameObjectName SdkHost"));
}

// Covers a handler name that cannot be found and a handler whose init throws. Both end in code -1,
// the second with the exception's text as msg.
TEST_F(PlatformModuleTest, AMissingOrFailingHandlerIsTheInitResultAndEvent3003) {
  Configure("https://127.0.0.1:9", "NoSuchHandler");
  InitSdk();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_THAT(results[0], ::testing::StartsWith(R"(platform_sdk init {"code":-1,"msg":")"));

  results.clear();
  Configure("https://127.0.0.1:9");
  Handler().actions["init"] = [] { throw std::runtime_error("no platform"); };
  Corvel::GetInstance().Init(
      [this](const std::string& m, const std::string& f, const std::string& r) {
        results.push_back(m + " " + f + " " + r);
      });
  EXPECT_THAT(results, ElementsAre(R"(platform_sdk init {"code":-1,"msg":"no platform"})"));
  EXPECT_THAT(Events(), ::testing::Contains("3 SDK初始化开始 3003 "));
}

// One routed call per row. An empty calls list means the handler must not be reached, as for
// createRole, and an empty events list means nothing may be reported.
struct RoutedCase {
  const char* func;
  const char* args;
  std::vector<std::string> calls;
  std::vector<std::string> events;
};

TEST_F(PlatformModuleTest, RoutedFunctionsCallTheHandlerWithTheirArguments) {
  InitSdk();
  // The rows run in order against one initialised SDK. A pay without pay_extra reaches the handler
  // with an empty one added, while a given value is kept. A null other_func_name becomes empty
  // text, hence the two spaces after otherFunction.
  const RoutedCase cases[] = {
      {"login", "", {"login"}, {"5 SDK登录 5001 "}},
      {"login", "qq", {"login qq"}, {"5 SDK登录 5001 "}},
      {"createRole", R"({"role_id":"r1"})", {}, {"5 创建角色 5061 "}},
      {"enterGame",
       R"({"server_id":3,"x":1})",
       {R"(enterGame {"server_id":3,"x":1})"},
       {"5 进入游戏 5062 "}},
      {"pay", R"({"amount":"6"})", {R"(pay {"amount":"6","pay_extra":""})"}, {"7 发起支付 7001 "}},
      {"pay",
       R"({"amount":"6","pay_extra":"e"})",
       {R"(pay {"amount":"6","pay_extra":"e"})"},
       {"7 发起支付 7001 "}},
      {"logout", "", {"logout"}, {}},
      {"openCustomerService", "", {"openCustomerService"}, {}},
      {"openUserCenter", "", {"openUserCenter"}, {}},
      {"exit", "", {"exit"}, {}},
      {"requestStats", "", {"requestStats"}, {}},
      {"getProductsInfo", "", {"getProductsInfo"}, {}},
      {"getProductsInfo", R"({"ids":["a"]})", {R"(getProductsInfo {"ids":["a"]})"}, {}},
      {"setAchievement", "a1", {"setAchievement a1"}, {}},
      {"clearAchievement", "a2", {"clearAchievement a2"}, {}},
      {"otherFunction",
       R"({"other_func_name":"f","other_func_params":{"k":1}})",
       {R"(otherFunction f {"k":1})"},
       {}},
      {"otherFunction", R"({"other_func_name":null})", {"otherFunction  "}, {}},
      {"setGameObjectName", "Main", {"setGameObjectName Main"}, {}},
  };
  for (const RoutedCase& c : cases) {
    SCOPED_TRACE(std::string(c.func) + " " + c.args);
    Handler().calls.clear();
    ClearEvents();
    Route(c.func, c.args);
    EXPECT_EQ(Handler().calls, c.calls);
    EXPECT_EQ(Events(), c.events);
  }
  EXPECT_THAT(results, IsEmpty());
  // The role id comes from the createRole row and survives enterGame, whose arguments carry none.
  // The server id was the number 3 and is kept as text.
  EXPECT_EQ(*CVGameData::instance().role_id, "r1");
  EXPECT_EQ(*CVGameData::instance().server_id, "3");
  EXPECT_FALSE(CVGameData::instance().server_open_time);
}

// Checks how a handler's answer is converted for the caller. CallString turns 42 into "42" and a
// list into JSON text, while CallBool takes a real true and treats the string "yes" as false.
TEST_F(PlatformModuleTest, AnsweringFunctionsReturnTheHandlersAnswer) {
  InitSdk();
  Handler().answers = {{"getChannel", 42},
                       {"hasLogout", true},
                       {"hasCustomerService", false},
                       {"hasUserCenter", "yes"},
                       {"syncOtherFunction", reflect::Value(reflect::List{1, "a"})}};
  Corvel& sdk = Corvel::GetInstance();
  EXPECT_EQ(sdk.CallString("platform_sdk", "getChannel", ""), "42");
  EXPECT_TRUE(sdk.CallBool("platform_sdk", "hasLogout", ""));
  EXPECT_FALSE(sdk.CallBool("platform_sdk", "hasCustomerService", ""));
  EXPECT_FALSE(sdk.CallBool("platform_sdk", "hasUserCenter", ""));
  EXPECT_EQ(sdk.CallString("platform_sdk", "syncOtherFunction", R"({"other_func_name":"n"})"),
            R"([1,"a"])");
  EXPECT_THAT(Handler().calls, ElementsAre("getChannel", "hasLogout", "hasCustomerService",
                                           "hasUserCenter", "syncOtherFunction n "));
  sdk.Call("platform_sdk", "SetPrefabFunc", "");
  EXPECT_EQ(CVPlatformHandlerTavSDK::calls, 1);
  sdk.SetPrefabFunc([](const std::string&) { return nullptr; });
  EXPECT_EQ(CVPlatformHandlerTavSDK::calls, 2);
}

// Of the six routed calls, login and pay answer with code -1 and the other four add no result.
// Game data is still updated: role_id moves from r1 to r2 with no handler to receive it.
TEST_F(PlatformModuleTest, WithoutAHandlerLoginAndPayReportMinusOneAndTheOthersAreLogged) {
  Configure("https://127.0.0.1:9", "NoSuchHandler");
  InitSdk();
  results.clear();
  Route("login", "");
  Route("pay", R"({"amount":"6"})");
  Route("createRole", R"({"role_id":"r1"})");
  Route("enterGame", R"({"role_id":"r2"})");
  Route("setGameObjectName", "Main");
  Route("logout", "");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_THAT(results[0], ::testing::StartsWith(R"(platform_sdk login {"code":-1,"msg":")"));
  EXPECT_THAT(results[1], ::testing::StartsWith(R"(platform_sdk pay {"code":-1,"msg":")"));
  EXPECT_EQ(*CVGameData::instance().role_id, "r2");
  EXPECT_EQ(Corvel::GetInstance().CallString("platform_sdk", "getChannel", ""), "");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "无参方法调用失败："));
}

// One reporter call and its full outcome. The result is written without the leading module name,
// which the loop adds.
struct ReportCase {
  const char* name;
  std::function<void()> report;
  const char* result;
  std::vector<std::string> events;
};

TEST_F(PlatformModuleTest, ReportersSendEventsAndResults) {
  InitSdk();
  using C = CVPlatformCallback;
  const std::string ticket =
      "eyJ1dWlkIjoidTEiLCJzZGtfdXVpZCI6InMxIiwibGV2ZWwiOjN9";  // {"uuid":"u1","sdk_uuid":"s1","level":3}
  // The code picks the event: for pay, 200 gives 7008, -1 gives 7009, -4 gives 7010 and -3 gives
  // 7018. The message reaches the event for login -2 and pay -1 but not for init -1 or pay -3,
  // while the result carries it in all four.
  const ReportCase cases[] = {
      {"init 200",
       [] { C::CorvelInitPlatform(200, std::nullopt); },
       R"(init {"code":200,"msg":null})",
       {"3 SDK初始化成功 3002 "}},
      {"init -1",
       [] { C::CorvelInitPlatform(-1, "bad"); },
       R"(init {"code":-1,"msg":"bad"})",
       {"3 SDK初始化开始 3003 "}},
      {"login ticket",
       [&] {
         // The space after the comma must come back in the result, which shows that a successful
         // login passes this text on as it is.
         C::CorvelLoginPlatform(200, R"({"code":200, "x":1})",
                                R"({"cvdk_ticket":")" + ticket + "\"}");
       },
       R"(login {"code":200, "x":1})",
       {"5 SDK登录成功 5002 "}},
      {"login -2",
       [] { C::CorvelLoginPlatform(-2, "gone", std::nullopt); },
       R"(login {"code":-2,"msg":"gone"})",
       {"5 SDK登录失败 5003 gone"}},
      {"login -100",
       [] { C::CorvelLoginPlatform(-100, std::nullopt, std::nullopt); },
       R"(login {"code":-100,"msg":null})",
       {"5 客户端验证失败 5009 "}},
      {"payOrderId 200",
       [] { C::CorvelPayOrderIdPlatform(200, R"({"order_id":12,"real_pid":"p"})"); },
       R"(payOrderId {"code":200,"data":"12"})",
       {R"(7 调用第三方支付 7007 {"order_id":12,"real_pid":"p"})"}},
      {"payOrderId -1",
       [] { C::CorvelPayOrderIdPlatform(-1, "no"); },
       R"(payOrderId {"code":-1,"msg":"no"})",
       {}},
      {"pay 200",
       [] { C::CorvelPayPlatform(200, "ok"); },
       R"(pay {"code":200,"msg":"ok"})",
       {"7 三方支付成功 7008 "}},
      {"pay -1",
       [] { C::CorvelPayPlatform(-1, "card"); },
       R"(pay {"code":-1,"msg":"card"})",
       {"7 三方支付失败 7009 card"}},
      {"pay -4",
       [] { C::CorvelPayPlatform(-4, std::nullopt); },
       R"(pay {"code":-4,"msg":null})",
       {"7 三方支付取消 7010 "}},
      {"pay -3",
       [] { C::CorvelPayPlatform(-3, "m"); },
       R"(pay {"code":-3,"msg":"m"})",
       {"7 三方支付完成 7018 "}},
      {"logout -1",
       [] { C::CorvelLogoutPlatform(-1, "no"); },
       R"(logout {"code":-1,"msg":"no"})",
       {}},
      {"common",
       [] { C::CommonCallback("share", 5, std::nullopt, "d"); },
       R"(share {"code":5,"data":"d"})",
       {}},
      {"common msg",
       [] { C::CommonCallback("share", 5, "m", std::nullopt); },
       R"(share {"code":5,"msg":"m"})",
       {}},
      {"callback", [] { C::callback("any", "as is"); }, "any as is", {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    ClearEvents();
    c.report();
    EXPECT_THAT(results, ElementsAre(std::string("platform_sdk ") + c.result));
    EXPECT_EQ(Events(), c.events);
  }
  // These values were set by the ticket row and are still there after the later failed logout, so
  // code -1 clears nothing.
  EXPECT_EQ(*CVGameData::instance().uuid, "u1");
  EXPECT_EQ(*CVGameData::instance().sdk_uuid, "s1");
  EXPECT_EQ(*CVGameData::instance().level, "3");

  // Runs after the checks above because a logout with 200 drops the uuid they read.
  results.clear();
  C::CorvelLogoutPlatform(200, std::nullopt);
  EXPECT_THAT(results, ElementsAre(R"(platform_sdk logout {"code":200,"msg":null})"));
  EXPECT_FALSE(CVGameData::instance().uuid);
}

// One answer has no cvdk_ticket and the other holds text that is not Base64. The event goes out
// before the ticket is read, so it is sent both times, while the exception keeps the result from
// being sent.
TEST_F(PlatformModuleTest, ALoginResultWithoutATicketRaisesToTheReporterAfterEvent5002) {
  InitSdk();
  EXPECT_THROW(CVPlatformCallback::CorvelLoginPlatform(200, "{}", R"({"other":1})"),
               std::exception);
  EXPECT_THROW(CVPlatformCallback::CorvelLoginPlatform(200, "{}", R"({"cvdk_ticket":"@@"})"),
               std::exception);
  EXPECT_THAT(results, IsEmpty());
  EXPECT_THAT(Events(), ElementsAre("5 SDK登录成功 5002 ", "5 SDK登录成功 5002 "));
}

// Numbers are stored as text, so 5 becomes "5". Names are matched by case: the later UUID entry
// does not replace uuid. The server_open_time entry is ignored although CVGameData has a member of
// that name.
TEST_F(PlatformModuleTest, GameDataTakesOnlyItsNineProperties) {
  reflect::Map dict;
  dict.Set("uuid", 5);
  dict.Set("server_open_time", "t");
  dict.Set("UUID", "x");
  CVGameData& data = CVGameData::instance().updateGameData(dict);
  EXPECT_EQ(*data.uuid, "5");
  EXPECT_FALSE(data.server_open_time);
}

}  // namespace
}  // namespace CorvelFramework

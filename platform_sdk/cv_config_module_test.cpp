/*
 * Checks how the module configuration is loaded from packed files and what it offers afterwards. A
 * test writes JSON with the SdkTest helpers, packs it and then runs init on the shared
 * CVConfigModule, which fills static records and the module table. Lookups run on fresh
 * CVConfigModule objects and see that same static state. Because the state outlives one load, a
 * test that loads repeatedly either calls ResetSdk in between or relies on what the earlier load
 * left behind.
 */
#include "platform_sdk/cv_config_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform_sdk/sdk_test_fixture.h"

namespace CorvelFramework {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CVConfigModuleTest : public SdkTest {
 protected:
  // Keys come back in table order, so ElementsAre checks the order as well as the content.
  static std::vector<std::string> Keys() { return CVConfigModule::allModules->Keys(); }
};

TEST_F(CVConfigModuleTest, GetValueReadsTheFreeKeysOfExtend1) {
  // The answer is text whatever the JSON type: the number 5 gives "5" and a nested object gives
  // compact JSON. An extend1 that is itself a string holding JSON is parsed once more, so "a" is
  // still found in it. An absent key and parameters without "key" both give empty text.
  const struct {
    const char* extend1;
    const char* param;
    const char* answer;
  } cases[] = {
      {R"({"a": 5})", R"({"key": "a"})", "5"},
      {R"({"a": 5})", R"({"key": "b"})", ""},
      {R"({"a": 5})", R"({})", ""},
      {R"("{\"a\": \"text\"}")", R"({"key": "a"})", "text"},
      {R"({"a": {"x": [1, 2]}})", R"({"key": "a"})", R"({"x":[1,2]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    // Drops the records of the previous case, so that the answer can come only from the file
    // written below.
    ResetSdk();
    WriteConfig(R"({"config_sdk": )" +
                ModuleJson("CVConfigModule", R"({"extend1": )" + std::string(c.extend1) + "}") +
                "}");
    Pack();
    CVConfigModule::GetInstance().init();
    EXPECT_EQ(CVConfigModule().getValue(c.param), c.answer);
  }
}

TEST_F(CVConfigModuleTest, AMissingExtend1FailsTheLookupAndARoutedCallAnswersEmpty) {
  WriteConfig(R"({"config_sdk": )" + ModuleJson("CVConfigModule", R"({"op_id": 7})") + "}");
  Pack();
  CVConfigModule::GetInstance().init();
  // The configuration has op_id but no extend1, and a direct call lets that error through.
  EXPECT_THROW(CVConfigModule().getValue(R"({"key": "a"})"), std::exception);
  EXPECT_EQ(CVConfigModule().getValue(R"({"other": "a"})"), "") << "no key asks for nothing";

  // The routed call goes through CVModuleManager::invoke, where CallLogged catches the same error,
  // logs it under the prefix checked below and returns nil, which the caller sees as empty text.
  Corvel::GetInstance().Init([](auto&&...) {});
  EXPECT_EQ(Corvel::GetInstance().CallString("config_sdk", "getValue", R"({"key": "a"})"), "");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "带参方法调用失败："));
  EXPECT_TRUE(log.Contains("CallString返回空值 [config_sdk.getValue]"));
}

TEST_F(CVConfigModuleTest, NumbersAndTextsHaveTheSameTextForm) {
  // Both spellings of op_id, the number 7 and the string "7", have to read back as "7"; op_group
  // is given as the number 3 and reads back as "3".
  for (const char* opId : {"7", R"("7")"}) {
    SCOPED_TRACE(opId);
    ResetSdk();
    WriteConfig(R"({"config_sdk": )" +
                ModuleJson("CVConfigModule", R"({"op_id": )" + std::string(opId) +
                                                 R"(, "game_id": "g1", "op_group": 3})") +
                "}");
    Pack();
    CVConfigModule::GetInstance().init();
    EXPECT_EQ(CVConfigModule().getOpId(), "7");
    EXPECT_EQ(CVConfigModule().getGameId(), "g1");
    EXPECT_EQ(CVConfigModule().getOpGroup(), "3");
  }
  EXPECT_EQ(CVConfigModule::GetValueFromDict(reflect::Map(), "op_id"), "");
  // ASSERT rather than EXPECT, because the next lines dereference the optional.
  ASSERT_TRUE(CVConfigModule::cvdk_config.has_value());
  EXPECT_EQ(CVConfigModule::cvdk_config->cvdk_conf_id, 77);
  EXPECT_THAT(CVConfigModule::cvdk_config->server_url, ElementsAre("u"));
}

TEST_F(CVConfigModuleTest, TheModuleTableFollowsTheFixedOrderWhateverTheFileSays) {
  // ad_sdk stands first in the file but comes last in the table. share_sdk is in the file yet gets
  // no entry, while config_sdk is listed with its own class although its value is null.
  WriteConfig("{" + std::string(R"("ad_sdk": )") + ModuleJson("Ad") + R"(, "push_sdk": )" +
              ModuleJson("Push") + R"(, "tool_sdk": )" + ModuleJson("Tool") +
              R"(, "server_sdk": )" + ModuleJson("Server") + R"(, "h5_sdk": )" + ModuleJson("H5") +
              R"(, "stat_sdk": )" + ModuleJson("Stat") + R"(, "platform_sdk": )" +
              ModuleJson("Platform") + R"(, "share_sdk": )" + ModuleJson("Share") +
              R"(, "config_sdk": null})");
  Pack();
  CVConfigModule::GetInstance().init();
  EXPECT_THAT(Keys(), ElementsAre("config_sdk", "platform_sdk", "stat_sdk", "h5_sdk", "server_sdk",
                                  "tool_sdk", "push_sdk", "ad_sdk"));
  EXPECT_EQ(*CVConfigModule::allModules->Find("config_sdk"), "CVConfigModule");
  EXPECT_EQ(*CVConfigModule::allModules->Find("push_sdk"), "Push");
}

TEST_F(CVConfigModuleTest, OnlyTheStatisticsModuleAndASecondInitInPlace) {
  WriteConfig(R"({"stat_sdk": )" + ModuleJson("Stat") + "}");
  Pack();
  CVConfigModule::GetInstance().init();
  EXPECT_THAT(Keys(), ElementsAre("config_sdk", "stat_sdk"));

  // Clears the first set of files, so that the second package holds nothing but the new ones.
  std::filesystem::remove_all(root / "source");
  WriteConfig(R"({"platform_sdk": )" + ModuleJson("Platform") + R"(, "stat_sdk": )" +
              ModuleJson("Stat2") + "}");
  Pack();
  CVConfigModule::GetInstance().init();
  // No ResetSdk ran, so stat_sdk keeps its slot and only its class changes to Stat2. platform_sdk
  // is new and goes to the end, although a first load would have put it before stat_sdk.
  EXPECT_THAT(Keys(), ElementsAre("config_sdk", "stat_sdk", "platform_sdk"))
      << "entries are overwritten in place";
  EXPECT_EQ(*CVConfigModule::allModules->Find("stat_sdk"), "Stat2");
}

TEST_F(CVConfigModuleTest, UnreadableAndEmptyFilesLeaveTheRecordsUnset) {
  WritePackage(CVConfigModule::kModuleConfigFile, R"({"stat_sdk": null})");
  Pack();
  // A file that cannot be read gives empty text and a log entry instead of an exception, which
  // lets init go on without cvdk_config.json.
  EXPECT_EQ(CVConfigModule::readConfigFile("missing.json"), "");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Config file read error: "));
  CVConfigModule::GetInstance().init();
  EXPECT_FALSE(CVConfigModule::cvdk_config.has_value()) << "cvdk_config.json is not there";
  EXPECT_TRUE(CVConfigModule::cvdk_module_config.has_value());

  std::filesystem::remove_all(root / "source");
  WriteConfig("");
  Pack();
  EXPECT_THROW(CVConfigModule::GetInstance().init(), std::exception);
  // The first init had set this record, so a failed load has to clear it instead of leaving the
  // old one in use.
  EXPECT_FALSE(CVConfigModule::cvdk_module_config.has_value());
  EXPECT_THROW(Corvel::GetInstance().Init([](auto&&...) {}), std::exception);
  EXPECT_FALSE(Corvel::GetInstance().isInit);
}

TEST_F(CVConfigModuleTest, AFileThatIsNotJsonIsNamedWithItsPositionNeverQuoted) {
  // The broken token stands behind a secret, so an error message that quoted the text around the
  // fault would leak it into logs.
  WriteConfig(R"({"cvdk_client_secret": "s3cr3t-value", oops})");
  Pack();
  try {
    CVConfigModule::GetInstance().init();
    FAIL() << "the module configuration is not JSON";
  } catch (const std::exception& error) {
    EXPECT_THAT(error.what(), HasSubstr("cvdk_module_config.json"));
    EXPECT_THAT(error.what(), HasSubstr("byte"));
    EXPECT_THAT(error.what(), testing::Not(HasSubstr("s3cr3t")));
    EXPECT_THAT(error.what(), testing::Not(HasSubstr("oops")));
  }
}

}  // namespace
}  // namespace CorvelFramework

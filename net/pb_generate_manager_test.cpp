/*
 * Drives PbGenerateManager with a real Lua function as its script callback and checks the paths
 * that function receives. The fixture builds the function and the table holding it but registers
 * nothing, so each test calls RegisterCallBack itself, runs the manager, and reads what arrived
 * through Calls(). The record lives in the script's global calls table, which grows for the whole
 * test, so checks compare its size or its full contents.
 */
#include "net/pb_generate_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"

namespace Mox::Dravel {
namespace {

using ::testing::UnorderedElementsAre;

// The manager on "PersistRoot", and a script table whose generate function records each call as
// "msg|source|destination|finish or none" and calls the finish callback it is given.
class PbGenerateManagerTest : public ::testing::Test {
 protected:
  PbGenerateManagerTest() {
    engine::GameObject::Create(MonoSingleton<PbGenerateManager>::kPersistRootName);
    manager = PbGenerateManager::instance();
    scriptTable = env.NewTable();
    // The chunk returns the function as its first result. calls stays a global so that the later
    // chunk in Calls() can reach it.
    scriptTable.RawSet(PbGenerateManager::kCallbackKey, env.DoString(R"(
      calls = {}
      return function(msg, source, destination, finish)
        calls[#calls + 1] = table.concat({msg, source, destination, finish and "finish" or "none"}, "|")
        if finish then finish() end
      end
    )")
                                                            .front());
  }

  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    // Unpacking turns each recorded line into one result; before the first call there are no
    // results and the vector is empty.
    for (const reflect::Value& call : env.DoString("return table.unpack(calls)")) {
      calls.push_back(call.AsString());
    }
    return calls;
  }

  engine::LogCapture log;
  // Declared before the engine, so that the manager holding its function goes first.
  lua::LuaEnv env;
  engine::Engine engine;
  PbGenerateManager* manager = nullptr;
  lua::LuaTable scriptTable;
};

TEST_F(PbGenerateManagerTest, PathRulesGiveTheSourceAndTheDestinationBesideProto) {
  struct Case {
    std::string filePath;
    std::optional<std::filesystem::path> fileInfo;
    std::optional<std::string> call;  // none: the script is not called
  };
  // First case: the path is cut to "Assets/Sources/Cfg/Json/item.json", and the folder "Json"
  // gives way to "Proto". In the fourth, "/other.txt" does not occur in the path, so only
  // "item.json" is cut off and "Json" stays in the destination. The last two stop early: one has
  // no "Assets", the other has no slash left once "/item.json" is gone.
  const Case cases[] = {
      {"/home/dev/game/Assets/Sources/Cfg/Json/item.json",
       {},
       "Item|Cfg/Json/item.json|Sources/Cfg/Proto/item.bytes|none"},
      {"D:\\game\\Assets\\Sources\\Cfg\\Json\\item.json",
       {},
       "Item|Cfg/Json/item.json|Sources/Cfg/Proto/item.bytes|none"},
      {"/home/dev/game/Assets/Json/item.json",
       {},
       "Item|Assets/Json/item.json|Proto/item.bytes|none"},
      {"/home/dev/game/Assets/Sources/Cfg/Json/item.json", std::filesystem::path("/x/other.txt"),
       "Item|Cfg/Json/item.json|Sources/Cfg/Json/Proto/other.bytes|none"},
      {"/home/dev/game/Sources/Cfg/Json/item.json", {}, std::nullopt},
      {"/home/dev/game/Assets/item.json", {}, std::nullopt},
  };
  manager->RegisterCallBack(scriptTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filePath);
    const std::size_t before = Calls().size();
    manager->GeneratePbFile("Item", c.filePath, c.fileInfo, nullptr);
    const std::vector<std::string> calls = Calls();
    if (!c.call) {
      EXPECT_EQ(calls.size(), before);
      continue;
    }
    // Fatal on a mismatch, because back() needs at least one entry.
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), *c.call);
  }
}

TEST_F(PbGenerateManagerTest, FinishCallbackReachesTheScriptUnchanged) {
  manager->RegisterCallBack(scriptTable);
  int finished = 0;
  manager->GeneratePbFile("Item", "/g/Assets/Sources/Cfg/Json/item.json", std::nullopt,
                          [&] { ++finished; });
  // The script calls finish before it returns, so the count is settled without waiting.
  EXPECT_EQ(finished, 1);
  EXPECT_THAT(Calls(),
              UnorderedElementsAre("Item|Cfg/Json/item.json|Sources/Cfg/Proto/item.bytes|finish"));
}

TEST_F(PbGenerateManagerTest, FolderWalkCallsOncePerJsonFileInEverySubFolder) {
  const std::filesystem::path root =
      std::filesystem::path(::testing::TempDir()) / "pb_generate_walk" / "game";
  // Files left by an interrupted run would be walked too and add calls.
  std::filesystem::remove_all(root);
  const std::filesystem::path sources = root / "Assets" / "Sources" / "Cfg";
  // c.json lies in a different folder but shares the destination "Sources/Cfg/Proto/", since the
  // last folder is the one replaced; notes.txt fails the extension check.
  for (const char* file : {"Json/a.json", "Json/b.json", "Extra/c.json", "Json/notes.txt"}) {
    std::filesystem::create_directories((sources / file).parent_path());
    std::ofstream(sources / file) << "{}";
  }
  manager->RegisterCallBack(scriptTable);

  manager->GeneratePbFilePath("Cfg", sources.string());
  // The walk over a folder that does not exist sets its error code and ends at once, so this adds
  // no call.
  manager->GeneratePbFilePath("Cfg", (sources / "absent").string());

  EXPECT_THAT(Calls(), UnorderedElementsAre("Cfg|Cfg/Json/a.json|Sources/Cfg/Proto/a.bytes|none",
                                            "Cfg|Cfg/Json/b.json|Sources/Cfg/Proto/b.bytes|none",
                                            "Cfg|Cfg/Extra/c.json|Sources/Cfg/Proto/c.bytes|none"));
  std::filesystem::remove_all(root.parent_path());
}

TEST_F(PbGenerateManagerTest, ResetOrATableWithoutTheFunctionLeavesNoCallback) {
  // The file need not exist: GeneratePbFile works on the path text alone.
  const std::string file = "/g/Assets/Sources/Cfg/Json/item.json";
  manager->RegisterCallBack(scriptTable);
  manager->GeneratePbFile("Item", file, std::nullopt, nullptr);
  ASSERT_EQ(Calls().size(), 1u);

  manager->ResetLuaEnv();
  manager->GeneratePbFile("Item", file, std::nullopt, nullptr);
  manager->RegisterCallBack(scriptTable);
  // The working function is registered again just before, so that the silence below comes from the
  // empty table and not from the earlier reset.
  manager->RegisterCallBack(env.NewTable());
  manager->GeneratePbFile("Item", file, std::nullopt, nullptr);
  EXPECT_EQ(Calls().size(), 1u);
}

}  // namespace
}  // namespace Mox::Dravel

/*
 * Runs the settings store against real files in a folder made for the running test. A typical case
 * puts a file on disk or a value in memory, calls the store, then compares both the values it
 * returns and the exact text on disk. The store and the path service keep static state, so the
 * fixture resets both around each test. Beside the normal round trips, the cases cover damaged
 * files, refused names and a write that cannot complete.
 */
#include "core/local_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/platform_interface.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;

// A fresh persistent data folder on Android, where the store's files lie under "data/".
class LocalStorageTest : public ::testing::Test {
 protected:
  LocalStorageTest() {
    // The folder bears the test's name, so tests of this fixture do not share files; one left by
    // an aborted run is removed first.
    root = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    engine::Application::SetPersistentDataPath(root.string());
    engine::Application::SetDataPath((root / "app").string());
    // Reset after the new paths are set, so that nothing kept from an earlier test's folder is
    // used.
    PlatformInterface::ResetForTests();
    LocalStorage::ResetForTests();
  }
  // The body runs before the members are destroyed, so the resets happen while the engine and the
  // log capture still exist.
  ~LocalStorageTest() override {
    LocalStorage::ResetForTests();
    PlatformInterface::ResetForTests();
    fs::remove_all(root);
  }

  // Writes past the store, so its dictionaries and read flags do not notice the change.
  void Put(const std::string& relative, const std::string& content) {
    fs::create_directories((data() / relative).parent_path());
    std::ofstream(data() / relative, std::ios::binary) << content;
  }
  // A missing file gives "", so a comparison with expected text fails instead of throwing.
  std::string Text(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Stored(const std::string& relative) const { return Text(data() / relative); }
  fs::path data() const { return root / "data"; }

  // Declared before engine, so it is built first and destroyed last.
  engine::LogCapture log;
  engine::Engine engine;
  fs::path root;
};

TEST_F(LocalStorageTest, FirstStartHasNoStateAndReadStaysUnreadWithoutAFile) {
  EXPECT_EQ(LocalStorage::ReadVersion(), std::nullopt);
  EXPECT_EQ(LocalStorage::ReadPacket(), std::nullopt);
  EXPECT_EQ(LocalStorage::ReadUpdateCounter(), 0);
  // Finds no file and leaves the store unread, which is why the second Read below still loads the
  // file.
  LocalStorage::Read();
  Put("storage.json", R"({"a":"1"})");
  LocalStorage::Read();
  EXPECT_EQ(LocalStorage::GetValue("a"), "1");
}

TEST_F(LocalStorageTest, SettingFilesAreWrittenWithAsciiEscapes) {
  struct EscapeCase {
    std::string value;
    std::string written;
  };
  // Covers characters beyond ASCII, quote and backslash with an unescaped slash, the short
  // escapes, and control characters without one. The emoji is U+1F600: less 0x10000 that is
  // 0xF600, whose upper ten bits 0x3d and lower ten 0x200 give d83d and de00.
  const EscapeCase cases[] = {
      {"中文", R"("\u4e2d\u6587")"},     {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"}, {"\x01\x7f", R"("\u0001\u007f")"},
      {"😀", R"("\ud83d\ude00")"},
  };
  for (const auto& c : cases) {
    LocalStorage::SetValue("k", c.value);
    LocalStorage::Save();
    EXPECT_EQ(Stored("storage.json"), "{\"k\":" + c.written + "}") << c.value;
    // Reading the file back must give the original text, so the escapes lose nothing.
    EXPECT_EQ(LocalStorage::ReadFromFile("storage.json", true)->at("k"), c.value);
  }
}

TEST_F(LocalStorageTest, ChineseTextIsSavedAsEscapesAndReadsBackTheSame) {
  LocalStorage::SetValue("name", "中文");
  LocalStorage::Save();
  EXPECT_EQ(Stored("storage.json"), R"({"name":"\u4e2d\u6587"})");
  // Memory now differs from the file, so the value checked below can come only from disk.
  LocalStorage::SetValue("name", "other");
  Put("storage.json", R"({"name":"\u4e2d\u6587","n":5,"b":true})");
  auto stored = LocalStorage::ReadFromFile("storage.json", true);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("name"), "中文");
}

TEST_F(LocalStorageTest, SaveBeforeTheFirstReadKeepsTheStoredSettings) {
  Put("storage.json", R"({"a":"1","b":"2"})");
  LocalStorage::SetValue("b", "new");
  LocalStorage::SetValue("c", "3");
  LocalStorage::Save();
  // b keeps its stored place with the value from memory, and c is added at the end.
  EXPECT_EQ(Stored("storage.json"), R"({"a":"1","b":"new","c":"3"})");
  // Does nothing, as Save has already marked the store as read; the values below come from the
  // merge.
  LocalStorage::Read();
  EXPECT_EQ(LocalStorage::GetValue("a"), "1");
  EXPECT_EQ(LocalStorage::GetValue("b"), "new");
}

TEST_F(LocalStorageTest, ADamagedStorageFileStaysUntouchedUntilTheNextSave) {
  Put("storage.json", "not json");
  LocalStorage::Read();
  EXPECT_EQ(Stored("storage.json"), "not json");
  // The words come from the JSON library's exception, whose text ReadFromFile logs.
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "parse error"));
  LocalStorage::SetValue("a", "1");
  // The store is still unread, so Save tries the file again, gets nothing to merge and writes just
  // the values in memory.
  LocalStorage::Save();
  EXPECT_EQ(Stored("storage.json"), R"({"a":"1"})");
}

TEST_F(LocalStorageTest, ReadReplacesValuesSetBeforeIt) {
  // One member of each kind: a string, a number and a boolean that turn into text, and a null that
  // is left out.
  Put("storage.json", R"({"a":"file","n":5,"b":true,"z":null})");
  LocalStorage::SetValue("a", "memory");
  LocalStorage::SetValue("only", "memory");
  LocalStorage::Read();
  EXPECT_EQ(LocalStorage::GetValue("a"), "file");
  EXPECT_EQ(LocalStorage::GetValue("n"), "5");
  EXPECT_EQ(LocalStorage::GetValue("b"), "true");
  EXPECT_EQ(LocalStorage::GetValue("z"), std::nullopt);
  // Gone although the file has no such key, because Read replaces the whole dictionary.
  EXPECT_EQ(LocalStorage::GetValue("only"), std::nullopt);
}

TEST_F(LocalStorageTest, AUserValueSetBeforeReadingTheUserFileWinsOverTheFile) {
  Put("user/u1.json", R"({"k":"file","other":"x"})");
  LocalStorage::SetValue("k", "memory", true);
  LocalStorage::ReadUserSetting("u1");
  EXPECT_EQ(LocalStorage::GetValue("k", true), "memory");
  EXPECT_EQ(LocalStorage::GetValue("other", true), "x");
  // The argument has no effect: the file is the one recorded when u1 was read.
  LocalStorage::SaveUserSetting("ignored");
  EXPECT_EQ(Stored("user/u1.json"), R"({"k":"memory","other":"x"})");
}

TEST_F(LocalStorageTest, ReadingAUserWithoutAFileCreatesItAtOnce) {
  LocalStorage::SetValue("k", "v", true);
  LocalStorage::ReadUserSetting("NewUser");
  // The store asks for "user/NewUser.json"; the change to lower case happens below it, in the path
  // it gets back.
  EXPECT_EQ(Stored("user/newuser.json"), R"({"k":"v"})");
}

TEST_F(LocalStorageTest, AUserFileWithoutAnObjectIsOverwrittenAtOnce) {
  // Valid JSON, so parsing succeeds and the object check is what rejects it.
  Put("user/u2.json", "[1,2]");
  LocalStorage::SetValue("k", "v", true);
  LocalStorage::ReadUserSetting("u2");
  EXPECT_EQ(Stored("user/u2.json"), R"({"k":"v"})");
}

TEST_F(LocalStorageTest, ClearUserSettingForgetsTheFileAndTheValues) {
  LocalStorage::SetValue("k", "v", true);
  LocalStorage::ReadUserSetting("u3");
  LocalStorage::ClearUserSetting();
  EXPECT_EQ(LocalStorage::GetValue("k", true), std::nullopt);
  LocalStorage::SetValue("k", "later", true);
  // Clearing has dropped the recorded file, so this writes nothing despite the matching name, and
  // the file keeps "v".
  LocalStorage::SaveUserSetting("u3");
  EXPECT_EQ(Stored("user/u3.json"), R"({"k":"v"})");
}

TEST_F(LocalStorageTest, AModelIsReadOnceUntilClearedAndMemoryWins) {
  // This lookup creates an empty dictionary for the model but must not count as reading it, or the
  // file below would be ignored.
  EXPECT_EQ(LocalStorage::GetValue("k", false, "bag"), std::nullopt);
  Put("user/u1_bag.json", R"({"k":"file","j":"2"})");
  LocalStorage::SetValue("j", "memory", false, "bag");
  LocalStorage::ReadUserModelSetting("u1", "bag");
  EXPECT_EQ(LocalStorage::GetValue("k", false, "bag"), "file");
  EXPECT_EQ(LocalStorage::GetValue("j", false, "bag"), "memory");

  Put("user/u1_bag.json", R"({"k":"changed"})");
  // Another user, but the model is already marked as read, so neither u2's file nor the changed
  // one is loaded.
  LocalStorage::ReadUserModelSetting("u2", "bag");
  EXPECT_EQ(LocalStorage::GetValue("k", false, "bag"), "file");

  // Drops the mark along with the values, so the next read goes to disk again.
  LocalStorage::ClearUserModelSetting();
  LocalStorage::ReadUserModelSetting("u1", "bag");
  EXPECT_EQ(LocalStorage::GetValue("k", false, "bag"), "changed");
}

TEST_F(LocalStorageTest, AModelWithoutAFileIsWrittenAtOnce) {
  LocalStorage::SetValue("k", "v", false, "Bag");
  LocalStorage::ReadUserModelSetting("u1", "Bag");
  EXPECT_EQ(Stored("user/u1_bag.json"), R"({"k":"v"})");
  LocalStorage::SetValue("k", "w", false, "Bag");
  // The user name is ignored here too; the file recorded for "Bag" receives the new value.
  LocalStorage::SaveUserModelSetting("other", "Bag");
  EXPECT_EQ(Stored("user/u1_bag.json"), R"({"k":"w"})");
}

TEST_F(LocalStorageTest, TheUpdateCounterReadsOnlyADecimalInt) {
  struct CounterCase {
    std::string text;
    int count;
  };
  // Blanks around the number and a sign are accepted. Text without digits, trailing letters, an
  // empty file and a value too large for int all give 0.
  const CounterCase cases[] = {{"7", 7},   {" 12\n", 12}, {"-3", -3}, {"+4", 4},
                               {"abc", 0}, {"12abc", 0},  {"", 0},    {"99999999999", 0}};
  for (const auto& c : cases) {
    Put("updatecounter.txt", c.text);
    EXPECT_EQ(LocalStorage::ReadUpdateCounter(), c.count) << c.text;
  }
  LocalStorage::SaveUpdateCounter(6);
  EXPECT_EQ(Stored("updatecounter.txt"), "6");
}

TEST_F(LocalStorageTest, StateFilesRoundTripAndReadsAreLogged) {
  LocalStorage::SaveVersion("42");
  LocalStorage::SavePacket("done");
  EXPECT_EQ(LocalStorage::ReadVersion(), "42");
  EXPECT_EQ(LocalStorage::ReadPacket(), "done");
  EXPECT_TRUE(log.Contains("read " + (data() / "version.txt").string()));
}

TEST_F(LocalStorageTest, JsonIsDecodedByTheParserNotByAnEscapePrePass) {
  // A raw string, so the file holds the escapes themselves. Decoding them before parsing would end
  // "quote" early, put a bare line break into "line" and turn "raw" into an escape of its own.
  Put("odd.json", R"({"emoji":"\ud83d\ude00","quote":"\u0022","line":"\u000a","raw":"\\u0041"})");
  auto value = LocalStorage::ReadFromFile("odd.json", true);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->at("emoji"), "😀");
  EXPECT_EQ(value->at("quote"), "\"");
  EXPECT_EQ(value->at("line"), "\n");
  EXPECT_EQ(value->at("raw"), "\\u0041");
}

TEST_F(LocalStorageTest, PlainTextEscapesBecomeCharactersWithSurrogatePairsJoined) {
  // Takes upper-case hex digits and a capital U as well. The pair joins into one emoji, while the
  // lone half has no character to become and stays as its six characters.
  Put("note.txt", R"(caf\u00E9 \ud83d\ude00 \U4E2D lone \ud800x)");
  auto value = LocalStorage::ReadFromFile("note.txt", false);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, R"(café 😀 中 lone \ud800x)");
  EXPECT_EQ(LocalStorage::ReadFromFile("missing.txt", false), std::nullopt);
}

TEST_F(LocalStorageTest, AWriteThatCannotCompleteLeavesThePreviousFileWhole) {
  LocalStorage::SetValue("a", "1");
  LocalStorage::Save();
  // The temporary file's place is taken, so the write cannot go through.
  fs::create_directories(data() / "storage.json.tmp");
  LocalStorage::SetValue("a", "2");
  EXPECT_THROW(LocalStorage::Save(), std::runtime_error);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "storage.json.tmp"));
  // Memory already holds "2", but the failed write has not touched the stored "1".
  EXPECT_EQ(Stored("storage.json"), R"({"a":"1"})");
}

TEST_F(LocalStorageTest, ASuccessfulWriteLeavesNoTemporaryFile) {
  LocalStorage::SaveToFile("sub/x.txt", "content");
  EXPECT_EQ(Stored("sub/x.txt"), "content");
  EXPECT_FALSE(fs::exists(data() / "sub" / "x.txt.tmp"));
}

TEST_F(LocalStorageTest, NamesThatWouldLeaveTheDataFolderAreRefused) {
  // A parent step, both kinds of separator, a bare ".." and an absolute path; each is tried as
  // user name and as model name.
  for (const char* guid : {"../evil", "a/b", "a\\b", "..", "/abs"}) {
    LocalStorage::ReadUserSetting(guid);
    LocalStorage::ReadUserModelSetting("u", guid);
    LocalStorage::ReadUserModelSetting(guid, "model");
  }
  EXPECT_FALSE(fs::exists(root / "evil.json"));
  EXPECT_FALSE(fs::exists(data() / "evil.json"));
  // Not even the folder exists, because the names are checked before EnsureUserFolder runs.
  EXPECT_FALSE(fs::exists(data() / "user"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "LocalStorage: refused name ../evil"));

  EXPECT_THROW(LocalStorage::SaveToFile("../outside.txt", "x"), std::runtime_error);
  // Throws even with no bytes to write, since the name is checked first.
  EXPECT_THROW(LocalStorage::SaveBytes("../outside.bin", {}, 0), std::runtime_error);
  EXPECT_FALSE(fs::exists(root / "outside.txt"));
  // This file does exist, so the empty results below come from the refusal and not from a missing
  // file.
  Put("../secret.txt", "secret");
  EXPECT_EQ(LocalStorage::ReadStrFromFile("../secret.txt"), std::nullopt);
  EXPECT_EQ(LocalStorage::ReadFromFile((root / "secret.txt").string(), false), std::nullopt);
}

TEST_F(LocalStorageTest, SaveBytesWritesTheFirstBytesUnderTheApplicationDataFolder) {
  const std::uint8_t bytes[] = {'a', 'b', 'c', 'd'};
  // len is 3 of 4 bytes, so "d" is left out; the folder "dump" is created on the way.
  LocalStorage::SaveBytes("dump/x.bin", bytes, 3);
  EXPECT_EQ(Text(root / "app" / "dump" / "x.bin"), "abc");
}

}  // namespace
}  // namespace Mox::Dravel

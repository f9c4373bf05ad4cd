/*
 * Exercises FileUtil on real files instead of mocks. Each test gets a folder named after itself,
 * wiped before and after, and reaches it through three helpers: Put writes a file, Text reads one
 * back and At only builds a path. The captured log lets tests check what was reported as well as
 * what was returned. A second fixture adds an engine and points its shipped and persistent paths
 * at two subfolders, so copying between them stays inside the test's folder.
 */
#include "core/file_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;

// Gives a test its folder and log. Tests pass paths relative to root, so they do not depend on
// where the program was started.
class FileUtilTest : public ::testing::Test {
 protected:
  FileUtilTest() {
    // Only the test's name goes into the path, so tests need distinct names across both fixtures
    // or they would share a folder. Making it absolute keeps it valid if the working directory
    // changes later.
    root = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run left behind; removing a folder that does not exist is not an
    // error.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  // Runs after failed expectations too, and after the members of a derived fixture are gone.
  ~FileUtilTest() override { fs::remove_all(root); }

  // Creates missing parent folders, replaces an existing file and returns the full path for direct
  // use in a call. The temporary stream closes at the end of its statement, so the content is
  // written before the path is returned.
  std::string Put(const std::string& relative, const std::string& content) {
    fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // A missing file reads as an empty string, so tests that care about the difference also check
  // existence.
  std::string Text(const std::string& relative) const {
    std::ifstream in(root / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string At(const std::string& relative) const { return (root / relative).string(); }

  engine::LogCapture log;
  fs::path root;
};

TEST_F(FileUtilTest, Md5OfMissingEmptyAndMultiBlockFiles) {
  EXPECT_EQ(FileUtil::GetFileMd5(At("missing")), "");
  // An empty file has the MD5 of zero bytes, which keeps it distinct from the empty string that a
  // missing file gives.
  EXPECT_EQ(FileUtil::GetFileMd5(Put("empty", "")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FileUtil::GetFileMd5(Put("abc", "abc")), "900150983cd24fb0d6963f7d28e17f72");
  // Three whole blocks and a tail of five bytes, so the length is not a multiple of the block
  // size.
  std::string large(3 * FileUtil::kMd5BlockSize + 5, 'x');
  // Since 31 is odd, the byte pattern repeats only after 256 steps: 0, 31, 62 and so on, with
  // index 9 giving 279, which wraps to 23.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31);
  std::vector<std::uint8_t> bytes(large.begin(), large.end());
  // Compares the file's digest with that of the same bytes in memory, so no expected value has to
  // change with the block size.
  EXPECT_EQ(FileUtil::GetFileMd5(Put("large", large)), FileUtil::GetSteamingMd5(bytes));
  EXPECT_EQ(FileUtil::GetSteamingMd5({}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(FileUtilTest, MoveOverwriteReplacesOrMovesAndNeverLosesTheTargetWithoutASource) {
  struct MoveCase {
    const char* name;
    bool sourceExists;
    bool targetExists;
    bool moved;
    const char* targetAfter;
  };
  const MoveCase cases[] = {
      {"onto an existing target", true, true, true, "source"},
      {"onto a missing target", true, false, true, "source"},
      {"without a source", false, true, false, "target"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder; otherwise the file moved by one case would be the
    // next one's target.
    fs::remove_all(root / "move");
    fs::create_directories(root / "move");
    if (c.sourceExists) Put("move/src", "source");
    if (c.targetExists) Put("move/dest", "target");
    // Starts non-empty so that a successful move has to clear it.
    std::string error = "stale";
    EXPECT_EQ(FileUtil::MoveOverwrite(At("move/src"), At("move/dest"), error), c.moved) << c.name;
    EXPECT_EQ(Text("move/dest"), c.targetAfter) << c.name;
    EXPECT_FALSE(fs::exists(root / "move/src")) << c.name;
    EXPECT_EQ(error.empty(), c.moved) << c.name << ": " << error;
  }
}

TEST_F(FileUtilTest, WritesCreateOrReplaceFilesAndReportAMissingFolder) {
  std::string error = "stale";
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_TRUE(FileUtil::WriteBytes(At("a.bin"), bytes, error));
  EXPECT_TRUE(error.empty());
  // None of the three bytes is zero, so building the expected string from a literal does not cut
  // it short.
  EXPECT_EQ(Text("a.bin"), std::string("\x01\x02\x03"));
  EXPECT_TRUE(FileUtil::WriteString(At("a.bin"), "text", error));
  EXPECT_EQ(Text("a.bin"), "text");
  // Writing does not create missing parent folders.
  EXPECT_FALSE(FileUtil::WriteString(At("no/such/folder/a.txt"), "x", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(FileUtilTest, LoadFileByPathGivesTheTextOrLogsTheFailure) {
  EXPECT_EQ(FileUtil::LoadFileByPath(Put("t.txt", "中文")), "中文");
  // Checked before the failures, so the entries found below can only come from them.
  EXPECT_TRUE(log.entries().empty());
  fs::create_directories(root / "folder");
  // A folder exists on disk but cannot be loaded as a file, so it must fail like a missing path.
  for (const char* unreadable : {"missing.txt", "folder"}) {
    EXPECT_EQ(FileUtil::LoadFileByPath(At(unreadable)), std::nullopt) << unreadable;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Load " + At(unreadable) + " failed. "))
        << unreadable;
  }
  EXPECT_TRUE(FileUtil::Exists(At("t.txt")));
  EXPECT_FALSE(FileUtil::Exists(At("missing.txt")));
  // Exists answers for files only: root is there, but it is a folder.
  EXPECT_FALSE(FileUtil::Exists(root.string()));
}

TEST_F(FileUtilTest, EnsureFolderCreatesTheFolderPartWithItsParents) {
  // The last path component counts as a file name, so a/b/c is created and file.txt is not.
  FileUtil::EnsureFolder(At("a/b/c/file.txt"));
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  EXPECT_FALSE(fs::exists(root / "a/b/c/file.txt"));
}

TEST_F(FileUtilTest, EmptyFolderDeletesEverythingInsideAndKeepsTheFolder) {
  Put("box/a.txt", "a");
  // Nested two levels down, so emptying the folder has to be recursive.
  Put("box/sub/deep/b.txt", "b");
  FileUtil::EmptyFolder(At("box"));
  EXPECT_TRUE(fs::is_directory(root / "box"));
  EXPECT_TRUE(fs::is_empty(root / "box"));
}

TEST_F(FileUtilTest, EmptyFolderOnAMissingFolderDoesNothingAndLogsNothing) {
  FileUtil::EmptyFolder(At("missing"));
  EXPECT_TRUE(log.entries().empty());
  EXPECT_FALSE(fs::exists(root / "missing"));
}

// The shipped-data folder and the persistent data folder of a running engine.
class CopyFromShippedTest : public FileUtilTest {
 protected:
  // The base constructor has already made root. The two paths are set through static calls, so
  // each test sets them anew instead of relying on an earlier one.
  CopyFromShippedTest() {
    fs::create_directories(root / "shipped");
    fs::create_directories(root / "persistent");
    engine::Application::SetStreamingAssetsPath(At("shipped"));
    engine::Application::SetPersistentDataPath(At("persistent"));
  }

  engine::Engine engine;
};

TEST_F(CopyFromShippedTest, CopiesTheShippedFileAndLogsOnlyItsPathAndSize) {
  Put("shipped/cfg.json", R"({"secret":"value"})");
  std::string error = "stale";
  EXPECT_TRUE(FileUtil::CopyFromSteamingAssetToPersistent("cfg.json", error));
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(Text("persistent/cfg.json"), R"({"secret":"value"})");
  // The content is 18 bytes long: two braces, a colon, eight characters for the quoted key and
  // seven for the quoted value.
  EXPECT_TRUE(log.Contains("CopyFromSteamingAssetToPersistent: cfg.json (18 bytes)"));
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.text.find("secret"), std::string::npos) << entry.text;
  }
}

TEST_F(CopyFromShippedTest, AFailedWriteIsReportedAsAFailure) {
  // The source exists but persistent/sub does not, so it is the write that fails.
  Put("shipped/sub/x.txt", "x");
  std::string error;
  EXPECT_FALSE(FileUtil::CopyFromSteamingAssetToPersistent("sub/x.txt", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(CopyFromShippedTest, AMissingOrRefusedShippedFileFails) {
  std::string error;
  EXPECT_FALSE(FileUtil::CopyFromSteamingAssetToPersistent("missing.json", error));
  EXPECT_FALSE(error.empty());
  // Placed beside the shipped folder, so the path with .. names a file that exists and the failure
  // comes from the refusal.
  Put("outside.json", "x");
  error.clear();
  EXPECT_FALSE(FileUtil::CopyFromSteamingAssetToPersistent("../outside.json", error));
  EXPECT_EQ(error, "Refused path: ../outside.json");
}

}  // namespace
}  // namespace Mox::Dravel

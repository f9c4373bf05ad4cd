/*
 * Runs the preference store against real files, each test in a folder of its own. Resetting the
 * store stands in for a program restart: it drops the values in memory, so the next read has to
 * come from disk. The tests cover kinds surviving a save, hand-written and malformed files,
 * replacement of the old file, and saving with no folder set.
 */
#include "platform/engine/player_prefs.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/application.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Application paths and preferences are process-wide, so both are reset before and after each test
// to keep one test's values out of the next.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests in this fixture don't share files.
    folder_ =
        fs::current_path() / (std::string("player_prefs_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Application::Reset();
    Application::SetPersistentDataPath(folder_.generic_string());
    // Nothing is loaded at this point; the file is read on a test's first access, which lets a
    // test write its store beforehand.
    PlayerPrefs::Reset();
  }

  void TearDown() override {
    PlayerPrefs::Reset();
    Application::Reset();
    fs::remove_all(folder_);
  }

  fs::path storeFile() const { return folder_ / "playerprefs.json"; }

  void writeStore(const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store is read. Binary mode keeps the bytes unchanged.
    std::ofstream(storeFile(), std::ios::binary) << text;
  }

  // Directory order is unspecified, so comparing the result directly suits only a folder with a
  // single entry.
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
};

TEST_F(PlayerPrefsTest, ValuesKeepTheirKindThroughTheFile) {
  PlayerPrefs::SetString("name", "Aster");
  PlayerPrefs::SetInt("level", 42);
  PlayerPrefs::SetFloat("volume", 0.1f);
  // A whole-numbered float is the hard case: written as plain 2 it would come back as an int.
  PlayerPrefs::SetFloat("whole", 2.0f);
  ASSERT_TRUE(PlayerPrefs::Save());

  PlayerPrefs::Reset();

  EXPECT_EQ(PlayerPrefs::GetString("name"), "Aster");
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
  // Read as another kind, each gives the caller's default.
  EXPECT_EQ(PlayerPrefs::GetInt("whole", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("level", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("level", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);
}

TEST_F(PlayerPrefsTest, StoreWrittenByHandIsReadOnFirstUse) {
  // The array and the null are kinds the store doesn't hold; they are dropped while their
  // neighbours load.
  writeStore(R"({"level": 3, "volume": 0.5, "name": "x", "list": [1], "none": null})");

  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "x");
  EXPECT_FALSE(PlayerPrefs::HasKey("list"));
  EXPECT_FALSE(PlayerPrefs::HasKey("none"));
}

TEST_F(PlayerPrefsTest, MalformedStoreReadsAsEmpty) {
  // Covers an empty file, plain text, a cut-off object, valid JSON that isn't an object, and bytes
  // that aren't UTF-8.
  const char* contents[] = {"", "not json", R"({"level": )", "[1, 2]", "7", "\xff\xfe"};
  for (const char* text : contents) {
    SCOPED_TRACE(text);
    writeStore(text);
    // Without this, the table of the previous round would still hold level and the new file would
    // never be read.
    PlayerPrefs::Reset();
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    // The store stays usable after a bad file.
    PlayerPrefs::SetInt("level", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 1);
  }
}

TEST_F(PlayerPrefsTest, SaveReplacesTheStoreAndLeavesNoTemporaryFile) {
  PlayerPrefs::SetInt("level", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("level", 2);
  ASSERT_TRUE(PlayerPrefs::Save());

  // The listing would also show a leftover temporary file.
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"playerprefs.json"});
  PlayerPrefs::Reset();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 2);
}

TEST_F(PlayerPrefsTest, ChangesReachTheFileOnlyThroughSave) {
  PlayerPrefs::SetInt("kept", 1);
  PlayerPrefs::SetInt("deleted", 2);
  ASSERT_TRUE(PlayerPrefs::Save());

  PlayerPrefs::DeleteKey("deleted");
  PlayerPrefs::SetInt("unsaved", 3);
  // Discards both the deletion and the new key, so the file's values return.
  PlayerPrefs::Reset();
  EXPECT_TRUE(PlayerPrefs::HasKey("deleted"));
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));

  // The same deletion again, this time followed by a save that makes it last.
  PlayerPrefs::DeleteKey("deleted");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reset();
  EXPECT_TRUE(PlayerPrefs::HasKey("kept"));
  EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));

  PlayerPrefs::DeleteAll();
  // Saving an empty table succeeds and overwrites the old values.
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reset();
  EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
}

TEST_F(PlayerPrefsTest, SaveWithoutPersistentFolderFails) {
  // An empty path means there is no persistent folder: values still work in memory, but Save has
  // nowhere to write.
  Application::SetPersistentDataPath("");
  PlayerPrefs::Reset();
  PlayerPrefs::SetInt("level", 1);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_FALSE(fs::exists(storeFile()));
}

}  // namespace
}  // namespace engine

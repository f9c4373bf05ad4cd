/*
 * Exercises StagedFileWriter on real files in a temporary folder. The target starts as "older" and
 * must keep that content unless a commit succeeds, and no outcome may leave the ".tmp" file
 * behind. One test commits, gives up or fills the disk; the other makes the open and the rename
 * fail.
 */
#include "content_update/staged_file_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only a view: the text must outlive the call that uses it, as a temporary in the same expression
// does.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class StagedFileWriterTest : public ::testing::Test {
 protected:
  StagedFileWriterTest() {
    fs::create_directories(folder);
    std::ofstream(target) << "older";
  }
  ~StagedFileWriterTest() override { fs::remove_all(folder); }

  // Declared first because target and staged are built from it.
  fs::path folder = fs::temp_directory_path() / ("staged_" + std::to_string(::getpid()));
  fs::path target = folder / "file.bin";
  fs::path staged = folder / "file.bin.tmp";
};

TEST_F(StagedFileWriterTest, TheTargetChangesOnlyWhenTheWholeFileIsCommitted) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> diskSpace;
    bool commit;
    std::string expected;  // the target's content afterwards
  };
  // The limit of 15 falls inside the second part: "first part, " takes 12 bytes, and 3 of the next
  // 11 fit.
  const Case cases[] = {
      {"committed", std::nullopt, true, "first part, second part"},
      {"given up", std::nullopt, false, "older"},
      {"disk full on the second part", 15, true, "older"},
  };
  for (const Case& test : cases) {
    std::ofstream(target, std::ios::trunc) << "older";
    StagedFileWriter::diskSpaceForTests = test.diskSpace;
    std::string error;
    bool written = false;
    {
      // The inner block destroys the writer before the checks below, so a writer given up has
      // removed its staged copy by then.
      StagedFileWriter writer(target.string());
      written = writer.Open(error) && writer.Write(Bytes("first part, "), error) &&
                writer.Write(Bytes("second part"), error);
      // A failed write has already removed the staged copy, so the file is expected only after
      // success.
      EXPECT_TRUE(fs::exists(staged) || !written) << test.name;
      if (written && test.commit) written = writer.Commit(error);
    }
    StagedFileWriter::diskSpaceForTests.reset();
    // Only the full-disk row sets a limit, so having one also means failure is expected; giving up
    // still counts as written.
    EXPECT_EQ(written, !test.diskSpace) << test.name;
    EXPECT_EQ(error.empty(), !test.diskSpace) << test.name << ": " << error;
    EXPECT_EQ(ReadFile(target), test.expected) << test.name;
    EXPECT_FALSE(fs::exists(staged)) << test.name;
  }
}

TEST_F(StagedFileWriterTest, AFailedOpenOrRenameKeepsTheTarget) {
  std::string error;
  // The writer does not create the folder "missing", so the open fails.
  EXPECT_FALSE(
      StagedFileWriter::WriteWhole((folder / "missing/file.bin").string(), Bytes("bytes"), error));
  EXPECT_NE(error.find("Could not create"), std::string::npos) << error;

  // A folder in the target's place cannot be replaced by a file.
  const fs::path blocked = folder / "blocked";
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(StagedFileWriter::WriteWhole(blocked.string(), Bytes("bytes"), error));
  EXPECT_NE(error.find("Could not replace"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_FALSE(fs::exists(folder / "blocked.tmp"));
}

}  // namespace
}  // namespace Mox::Dravel

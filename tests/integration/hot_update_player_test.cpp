/*
 * Runs the player program against a local update server to show that content updates itself within
 * one run and stays updated in the next. The fixture packs two builds, serves the newer one and
 * writes the server's address into the older one's native answers. Both runs share one persistent
 * folder, so the second starts from what the first saved. The outcome is judged by exit codes, the
 * order of log lines, a saved file and the number of requests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/process.h"
#include "tests/peers/http_server.h"
#include "tools/pack/packer.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The example's shipped content packed as the app package, the same content with the example's
// patch laid over it packed as the next build and served as the update root, and the shipped
// native answers pointed at that root.
class HotUpdatePlayerTest : public ::testing::Test {
 protected:
  HotUpdatePlayerTest()
      : root(fs::temp_directory_path() / ("hot_update_player_" + std::to_string(::getpid()))) {
    const fs::path content = DRAVEL_HOT_UPDATE_CONTENT;
    // Process ids are reused, so a folder left by an earlier run may still be here.
    fs::remove_all(root);
    fs::create_directories(root / "next");
    fs::copy(content / "app", root / "next", fs::copy_options::recursive);
    // Has to follow the copy of the app folder: patch files replace those of the same name and the
    // rest stay.
    fs::copy(content / "patch", root / "next",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Drops the package folder from the merged tree before that tree is packed.
    fs::remove_all(root / "next" / pack::Packer::kPackageFolder);
    for (const auto& [source, packed] :
         {std::pair{content / "app", shipped()}, std::pair{root / "next", served()}}) {
      const pack::Packer::Result result = pack::Packer::Pack(source, packed);
      EXPECT_TRUE(result.ok()) << result.error;
    }
    server.ServeFolder("/", served());

    std::string answers = ReadFile(shipped() / "native_answers.json");
    const std::string placeholder = "@UPDATE_ROOT@";
    // The placeholder must be in the file: if find gives npos, replace throws std::out_of_range.
    answers.replace(answers.find(placeholder), placeholder.size(), server.Url(""));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player starts.
    std::ofstream(shipped() / "native_answers.json", std::ios::trunc) << answers;
  }
  ~HotUpdatePlayerTest() override { fs::remove_all(root); }

  fs::path shipped() const { return root / "shipped"; }
  fs::path served() const { return root / "served"; }
  fs::path persistent() const { return root / "persistent"; }

  engine::ProcessResult Run() const {
    return engine::ProcessStart(
        DRAVEL_PLAYER_BIN,
        {"--data", shipped().string(), "--persistent", persistent().string(), "--fps", "60",
         "--max-seconds", "60", "--native", (shipped() / "native_answers.json").string()});
  }

  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
      // The search resumes at the start of the last match and not behind it, so an entry may match
      // text that overlaps the one before.
      const std::size_t found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
      at = found;
    }
  }

  fs::path root;
  peers::HttpServer server;
};

TEST_F(HotUpdatePlayerTest, OneRunUpdatesRestartsInPlaceAndRunsTheUpdatedContent) {
  const engine::ProcessResult first = Run();
  ASSERT_TRUE(first.started) << first.error;
  EXPECT_EQ(first.exitCode, 0) << first.output;
  ExpectInOrder(
      first.output,
      {"hot update: content version 1, greeting: Hello from the shipped content.",
       "need update count ", "hot update: 1 of ", "Reset to launch",
       "hot update: content version 2, greeting: Hello from the hot update.", "need update count 0",
       "hot update: content is up to date", "(the application quit)"});
  // The first and the last position agree when the line occurs once.
  EXPECT_EQ(first.output.find("hot update: content is up to date"),
            first.output.rfind("hot update: content is up to date"))
      << "the first content does not quit";
  EXPECT_EQ(first.output.find("[Exception]"), std::string::npos) << first.output;
  EXPECT_EQ(ReadFile(persistent() / "upgrade" / "aa" / "md5.bytes"),
            ReadFile(served() / "aa" / "md5.bytes"));
  // Taken before the second run, so that its requests can be counted apart from those of the
  // first.
  const std::size_t requestsOfFirstRun = server.RequestCount();

  const engine::ProcessResult second = Run();
  EXPECT_EQ(second.exitCode, 0) << second.output;
  ExpectInOrder(second.output,
                {"hot update: content version 2, greeting: Hello from the hot update.",
                 "need update count 0", "hot update: content is up to date"});
  EXPECT_EQ(second.output.find("Reset to launch"), std::string::npos);
  EXPECT_EQ(server.RequestCount(), requestsOfFirstRun + 1) << "only the manifest, once";
}

}  // namespace

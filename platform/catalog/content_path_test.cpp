/*
 * Builds a small real folder tree with a symbolic link, because links can only be resolved on
 * disk, and checks paths that stay inside, climb out or leave through the link.
 */
#include "platform/catalog/content_path.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace catalog {
namespace {

TEST(ContentPathTest, InsideFolderSeesThroughDotDotAndLinks) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("content_path_" + std::to_string(getpid()));
  fs::create_directories(root / "shipped" / "aa");
  fs::create_directories(root / "elsewhere");
  fs::create_symlink(root / "elsewhere", root / "shipped" / "link");

  EXPECT_TRUE(IsInsideFolder(root / "shipped/aa/x.bundle", root / "shipped"));
  EXPECT_TRUE(IsInsideFolder(root / "shipped/aa/missing/deeper", root / "shipped"));
  EXPECT_FALSE(IsInsideFolder(root / "shipped/aa/../../elsewhere/x", root / "shipped"));
  EXPECT_FALSE(IsInsideFolder(root / "shipped/link/x", root / "shipped"));
  // A plain string prefix comparison would accept this one.
  EXPECT_FALSE(IsInsideFolder(root / "shipped-twin/x", root / "shipped"));
  EXPECT_FALSE(IsInsideFolder(root / "shipped/x", ""));
  fs::remove_all(root);
}

}  // namespace
}  // namespace catalog

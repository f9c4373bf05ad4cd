/*
 * Runs IsSafeRelativePath over a table of accepted and refused paths.
 */
#include "platform/engine/relative_path.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(RelativePath, OnlyPlainRelativePathsAreSafe) {
  struct Case {
    std::string path;
    bool safe;
  };
  // The NUL case passes its length because a plain literal would end at "a". "aa/c:d" is accepted
  // since a drive letter counts only at the very start.
  const Case cases[] = {
      {"main.lua", true},     {"Android/loom_assets_loom/x.bundle", true},
      {"a/.hidden/b", true},  {"", false},
      {"/etc/passwd", false}, {"../outside", false},
      {"a/../../b", false},   {"a/./b", false},
      {"a//b", false},        {"a/", false},
      {"a\\b", false},        {std::string("a\0b", 3), false},
      {"C:/Windows", false},  {"c:", false},
      {"aa/c:d", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

}  // namespace
}  // namespace engine

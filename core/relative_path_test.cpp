/*
 * Runs one table of names through both checks, so each row shows where a safe path and a single
 * name differ.
 */
#include "core/relative_path.h"

#include <gtest/gtest.h>

#include <string>

namespace Mox::Dravel {
namespace {

struct NameCase {
  // A std::string can hold the NUL row by explicit length; built from the bare literal it would
  // stop at "a" and pass.
  std::string name;
  bool safePath;
  // True only where safePath is, since IsSingleName also calls IsSafe.
  bool singleName;
};

TEST(RelativePathTest, RefusesNamesThatCouldLeaveTheirFolder) {
  const NameCase cases[] = {
      {"storage.json", true, true},
      {"user/abc.json", true, false},
      {"User\\Abc.JSON", true, false},
      {"", false, false},
      {"..", false, false},
      {".", false, false},
      {"../storage.json", false, false},
      {"user/../../x", false, false},
      {"/etc/passwd", false, false},
      {"C:\\x", false, false},
      {"user//abc", false, false},
      {"user/", false, false},
      {std::string("a\0b", 3), false, false},
      {"guid-123_x", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativePath::IsSafe(c.name), c.safePath) << c.name;
    EXPECT_EQ(RelativePath::IsSingleName(c.name), c.singleName) << c.name;
  }
}

}  // namespace
}  // namespace Mox::Dravel

/*
 * Feeds one list text whose "sizeB" is an array nested 300,000 deep and checks that the bundle is
 * still listed, with that size read as 0 and the members around it intact.
 */
#include "content_update/missing_bundle_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace Mox::Dravel {
namespace {

TEST(MissingBundleListTest, AMemberNestedDeeplyIsNoNumberAndReadsWithoutRecursing) {
  constexpr std::size_t kDepth = 300000;
  const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
  const MissingBundleList list = ReadMissingBundleList(
      R"({"md5":{"aa/x.bundle":{"md5":"0","sizeB":)" + nested + R"(,"downloadLevel":2}}})");
  ASSERT_EQ(list.bundles.size(), 1u);
  EXPECT_EQ(list.bundles[0].path, "aa/x.bundle");
  EXPECT_EQ(list.bundles[0].sizeB, 0);
  EXPECT_EQ(list.bundles[0].downloadLevel, 2);
}

}  // namespace
}  // namespace Mox::Dravel

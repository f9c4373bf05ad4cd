/*
 * Packs one small table, loads it by name through CfgLoader and checks the bytes, the rewritten
 * key and the release, then tries a name that has no asset.
 */
#include "config_tables/cfg_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/asset_test_content.h"

namespace Mox::Dravel {
namespace {

using CfgLoaderTest = AssetContentTest;

TEST_F(CfgLoaderTest, LoaderRewritesTheNameToItsKeyAndReadsThatAssetsBytes) {
  // Zeros at both ends would expose a copy that treats the bytes as C text.
  const std::vector<std::uint8_t> bytes{0, 1, 2, 250, 251, 0};
  Write("bytes/cfg/item.bytes", bytes);
  PackAndStart();
  std::string name = "item";
  EXPECT_EQ(CfgLoader::Loader(name), bytes);
  EXPECT_EQ(name, "bytes/cfg/item.bytes");
  EXPECT_TRUE(Manager().IsPooled(name)) << "held for the copy only";

  std::string missing = "none";
  EXPECT_EQ(CfgLoader::Loader(missing), std::nullopt);
  EXPECT_EQ(missing, "bytes/cfg/none.bytes");
}

}  // namespace
}  // namespace Mox::Dravel

#include "content_update/md5_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_update/proto/md5_order.pb.h"

namespace Mox::Dravel {
namespace {

struct Listed {
  std::string path;
  std::string md5;
  std::uint32_t size;
  bool withValue = true;
};

// Map entries written in exactly this order, as a content build may write them.
std::vector<std::uint8_t> ManifestBytes(const std::vector<Listed>& files) {
  cproto::MD5OrderedList list;
  for (const Listed& file : files) {
    cproto::MD5OrderedEntry* entry = list.add_md5();
    entry->set_key(file.path);
    if (!file.withValue) continue;
    entry->mutable_value()->set_md5(file.md5);
    entry->mutable_value()->set_sizeb(file.size);
  }
  const std::string bytes = list.SerializeAsString();
  return {bytes.begin(), bytes.end()};
}

TEST(Md5ManifestTest, PathsFollowTheBytesAndARepeatedPathKeepsItsFirstPlaceAndLastValue) {
  const auto manifest = Md5Manifest::Parse(ManifestBytes({{"aa/z.bundle", "11", 1},
                                                          {"aa/a.bundle", "22", 2},
                                                          {"aa/m.bundle", "33", 3},
                                                          {"aa/z.bundle", "44", 4}}));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->paths(),
            (std::vector<std::string>{"aa/z.bundle", "aa/a.bundle", "aa/m.bundle"}));
  ASSERT_NE(manifest->Find("aa/z.bundle"), nullptr);
  EXPECT_EQ(manifest->Find("aa/z.bundle")->md5(), "44");
  EXPECT_EQ(manifest->Find("aa/z.bundle")->sizeb(), 4u);
  EXPECT_EQ(manifest->message().md5_size(), 3);
  EXPECT_EQ(manifest->Find("aa/absent.bundle"), nullptr);
}

TEST(Md5ManifestTest, EntryWithoutAValueIsAFileWithEmptyDigestAndSizeZero) {
  const auto manifest = Md5Manifest::Parse(ManifestBytes({{"main.lua", "", 0, false}}));
  ASSERT_TRUE(manifest);
  ASSERT_NE(manifest->Find("main.lua"), nullptr);
  EXPECT_EQ(manifest->Find("main.lua")->md5(), "");
  EXPECT_EQ(manifest->Find("main.lua")->sizeb(), 0u);
}

TEST(Md5ManifestTest, BytesThatAreNoManifestAreRefusedAndNoBytesAreAnEmptyOne) {
  const std::string page = "<html>502 Bad Gateway</html>";
  EXPECT_FALSE(Md5Manifest::Parse(std::vector<std::uint8_t>(page.begin(), page.end())));
  std::vector<std::uint8_t> cut = ManifestBytes({{"aa/x.bundle", "0123456789abcdef", 10}});
  cut.pop_back();
  EXPECT_FALSE(Md5Manifest::Parse(cut));
  const auto empty = Md5Manifest::Parse({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->paths().empty());
}

}  // namespace
}  // namespace Mox::Dravel

#include "content_update/md5_manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content_update/proto/md5_order.pb.h"
#include "core/file_util.h"
#include "tools/pack/md5_manifest.h"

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

// The manifest's wire format written from the field tags alone, as a content build outside this
// code base would write it: the generated classes must read exactly this.
namespace wire {

void Varint(std::string& out, std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) out += static_cast<char>((value & 0x7F) | 0x80);
  out += static_cast<char>(value);
}

void Delimited(std::string& out, char tag, const std::string& bytes) {
  out += tag;
  Varint(out, bytes.size());
  out += bytes;
}

// An MD5Struct: md5 (1, tag 0x0A) and sizeB (2, tag 0x10), each left out at its default.
std::string Struct(const std::string& md5, std::uint32_t size) {
  std::string bytes;
  if (!md5.empty()) Delimited(bytes, '\x0A', md5);
  if (size != 0) {
    bytes += '\x10';
    Varint(bytes, size);
  }
  return bytes;
}

// One pair of the map (field 1 of MD5Message, tag 0x0A): key (1, tag 0x0A), then value (2, tag
// 0x12).
std::string MapEntry(const std::string& path, const std::string& md5, std::uint32_t size) {
  std::string entry;
  Delimited(entry, '\x0A', path);
  Delimited(entry, '\x12', Struct(md5, size));
  std::string bytes;
  Delimited(bytes, '\x0A', entry);
  return bytes;
}

}  // namespace wire

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Md5ManifestTest, HandWrittenBytesReadAsTheManifestAndEqualThePackersForTheSameContent) {
  namespace fs = std::filesystem;
  static std::atomic<int> counter{0};
  const fs::path root = fs::temp_directory_path() / ("md5_wire_" + std::to_string(::getpid()) +
                                                     "_" + std::to_string(counter++));
  struct File {
    std::string path;
    std::string bytes;
  };
  // In the byte order of their paths, as the packer sorts them. An empty file leaves out its
  // size; 300 bytes need a two-byte size, and the long path a two-byte entry length.
  const File files[] = {
      {"aa/Android/ui_assets_ui.bundle", std::string(300, 'u')},
      {"aa/catalog.json", R"({"assets":[]})"},
      {"aa/empty.txt", ""},
      {"aa/" + std::string(120, 'l') + ".bundle", "long"},
  };
  std::string expected;
  for (const File& file : files) {
    const fs::path target = root / file.path;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << file.bytes;
    expected += wire::MapEntry(file.path, FileUtil::GetFileMd5(target.string()),
                               static_cast<std::uint32_t>(file.bytes.size()));
  }

  ASSERT_EQ(pack::WriteMd5Manifest(root), "");
  EXPECT_EQ(ReadFile(root / "aa" / pack::kManifestFile), expected);
  const auto manifest =
      Md5Manifest::Parse(std::vector<std::uint8_t>(expected.begin(), expected.end()));
  ASSERT_TRUE(manifest);
  ASSERT_EQ(manifest->paths().size(), std::size(files));
  for (std::size_t i = 0; i < std::size(files); ++i) {
    const File& file = files[i];
    EXPECT_EQ(manifest->paths()[i], file.path);
    const cproto::MD5Struct* entry = manifest->Find(file.path);
    ASSERT_NE(entry, nullptr) << file.path;
    const std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    EXPECT_EQ(entry->md5(), FileUtil::GetSteamingMd5(bytes)) << file.path;
    EXPECT_EQ(entry->sizeb(), file.bytes.size()) << file.path;
  }
  fs::remove_all(root);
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

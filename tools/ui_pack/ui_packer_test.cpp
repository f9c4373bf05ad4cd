/*
 * Runs the packer on real folders on disk and checks what it returns and writes. The fixture gives
 * each test its own temporary tree, with the package sources in "Login" and a content folder that
 * is only named. One test packs images, components and a sound, then reads the description back
 * with the toolkit's own reader. The other feeds in a row of faulty descriptions and expects a
 * reason for each and no content folder at all.
 */
#include "tools/ui_pack/ui_packer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/texture.h"
#include "ui/toolkit/package_descriptor.h"

namespace uipack {
namespace {

namespace fs = std::filesystem;

class UIPackerTest : public ::testing::Test {
 protected:
  UIPackerTest() {
    // The process id keeps test processes running side by side apart, and the counter separates
    // the fixtures within one process.
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("ui_packer_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    package = root / "Login";
    // Named but not created: the failure test takes the folder's mere existence as proof that
    // something was written.
    content = root / "content";
    fs::create_directories(package);
  }
  ~UIPackerTest() override { fs::remove_all(root); }

  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((package / file).parent_path());
    std::ofstream(package / file, std::ios::binary) << text;
  }
  void WritePng(const std::string& file, int width, int height) {
    // Four bytes per pixel, all 200, so an 8 by 4 image takes 128 bytes. Only the size matters to
    // these tests.
    engine::DecodedImage image{
        width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 200), {}};
    const auto bytes = engine::Texture2D("png", std::move(image)).EncodeToPNG();
    fs::create_directories((package / file).parent_path());
    std::ofstream(package / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  fs::path root, package, content;
};

TEST_F(UIPackerTest, ComponentsImagesAndASoundGiveTheContentKeys) {
  WritePng("images/bg.png", 8, 4);
  WritePng("star.png", 2, 2);
  Write("sounds/click.mp3", "ID3 sound");
  // Main uses Button before Button is described, so a component may refer to one further down the
  // list.
  Write("package.json", R"({
    "images": ["images/bg.png", "star.png"], "sounds": ["sounds/click.mp3"],
    "components": [
      {"name": "Main", "width": 100, "height": 50, "children": [
        {"kind": "image", "name": "bg", "image": "bg"},
        {"kind": "component", "name": "ok", "component": "Button", "x": 10}]},
      {"name": "Button", "type": "button", "width": 20, "height": 10, "children": [
        {"kind": "text", "name": "title", "text": "OK"},
        {"kind": "loader", "name": "icon", "url": "ui://Login/star"}]}]})");

  const UIPacker::Result result = UIPacker::Pack(package, content);

  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.keys,
            (std::vector<std::string>{"LOOM/Login/Login_atlas0.png", "LOOM/Login/Login_lmk.bytes",
                                      "Login_click.mp3"}));
  for (const auto& key : result.keys) EXPECT_TRUE(fs::is_regular_file(content / key)) << key;
  std::ifstream in(content / "LOOM/Login/Login_lmk.bytes", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto description = Loomkit::PackageDescription::Read(bytes);
  ASSERT_TRUE(description);
  EXPECT_EQ(description->name, "Login");
  std::vector<std::string> names;
  for (const auto& item : description->items) names.push_back(item.name);
  // The order is sounds, components, atlas pages, then images, each group as the description lists
  // it. The indexes 1, 4 and 5 used below depend on it.
  EXPECT_EQ(names, (std::vector<std::string>{"click", "Main", "Button", "atlas0", "bg", "star"}));
  // The two images share one page without overlapping.
  const auto& bg = description->items[4];
  const auto& star = description->items[5];
  EXPECT_EQ(bg.atlasId, "atlas0");
  EXPECT_EQ(star.atlasId, "atlas0");
  // It is enough that star starts at or past bg's right edge or its bottom edge; the padding
  // between them is not checked.
  EXPECT_TRUE(star.atlasX >= bg.atlasX + bg.width || star.atlasY >= bg.atlasY + bg.height);
  // Main's "bg" child states no width, so the 8 must come from the size of bg.png.
  EXPECT_EQ(description->items[1].children[0].width, 8);
}

TEST_F(UIPackerTest, BadSourcesFailClearlyAndWriteNothing) {
  struct Case {
    const char* what;
    const char* description;
    const char* reason;
  };
  const Case cases[] = {
      {"missing image", R"({"images": ["gone.png"]})", "image \"gone.png\" is missing"},
      {"image outside the folder", R"({"images": ["../x.png"]})", "is not a file of the package"},
      {"duplicate names", R"({"images": ["bg.png"], "components": [{"name": "bg"}]})",
       "duplicate item name \"bg\""},
      {"duplicate children",
       R"({"components": [{"name": "A", "children": [{"kind": "text", "name": "t"},
           {"kind": "text", "name": "t"}]}]})",
       "duplicate child name \"t\""},
      {"unknown kind",
       R"({"components": [{"name": "A", "children": [{"kind": "movie", "name": "m"}]}]})",
       "unknown child kind \"movie\""},
      {"undescribed component",
       R"({"components": [{"name": "A", "children": [
           {"kind": "component", "name": "c", "component": "B"}]}]})",
       "component \"B\" is not described"},
      {"self-containing",
       R"({"components": [{"name": "A", "children": [
           {"kind": "component", "name": "c", "component": "A"}]}]})",
       "contains itself"},
      {"not JSON", "{", "is not a JSON object"},
  };
  // The duplicate-name case needs this image to exist, or it could fail as a missing image
  // instead. It stays in place for every case, while package.json is overwritten each time.
  WritePng("bg.png", 2, 2);
  for (const Case& c : cases) {
    Write("package.json", c.description);
    const UIPacker::Result result = UIPacker::Pack(package, content);
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.what << ": " << result.error;
    // The content folder is shared by the cases, so one that writes makes the later ones fail here
    // too.
    EXPECT_FALSE(fs::exists(content)) << c.what;
  }
}

}  // namespace
}  // namespace uipack

/*
 * Checks pixel packs from the built bytes to the answer of a hit test. Most tests build a pack,
 * ship it as content, load it through the asset manager and read it with PixelPack; the last one
 * builds its mask record by hand. The points are chosen around the edges of rows, bytes and
 * rectangles, where a wrong index would change the answer.
 */
#include "config_tables/pixel_pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "assets/asset_test_content.h"
#include "config_tables/cfg_test_tables.h"
#include "platform/engine/text_asset.h"
#include "ui/toolkit/pixel_hit_test.h"

namespace Mox::Dravel {
namespace {

using testing::BuildPack;
using testing::MaskContents;

// One probe in the object's own coordinates, with the answer expected there.
struct Point {
  float x;
  float y;
  bool hits;
};

// Packs of masks shipped as content and read back through the real catalogue.
class PixelPackTest : public AssetContentTest {
 protected:
  static constexpr const char* kPackKey = "LOOM/common/pixels.bytes";

  // Gives nullopt both when the asset does not load and when Read refuses its bytes. The pack is
  // written before PackAndStart, so that the started catalogue holds it.
  std::optional<PixelPack::Masks> ShipAndRead(const std::vector<std::uint8_t>& pack) {
    Write(kPackKey, pack);
    PackAndStart();
    const auto* asset = AssetManager::Instance().LoadAssetSync<engine::TextAsset>(kPackKey);
    if (asset == nullptr) return std::nullopt;
    return PixelPack::Read(asset->bytes(), kPackKey);
  }
};

// Bits count from the lowest, row after row. With 4 cells per row, 0x0F sets the whole of row 0
// and leaves row 1 clear.
TEST_F(PixelPackTest, MaskHitsWhereItsBitIsSetOnTheObjectsRectangle) {
  const auto masks = ShipAndRead(BuildPack(
      {{.name = "btn", .scale = 2, .width = 4, .pixels = {0x0F}, .swidth = 8, .sheight = 4}}));
  ASSERT_TRUE(masks.has_value());
  ASSERT_EQ(masks->count("btn"), 1u);
  const Loomkit::PixelHitTest& mask = masks->at("btn");
  EXPECT_EQ(mask.data().pixelWidth, 4);
  // The pack stores the divisor: a scale of 2 becomes the factor 1 / 2 = 0.5.
  EXPECT_EQ(mask.data().scale, 0.5f);
  EXPECT_EQ(mask.data().pixels, std::vector<std::uint8_t>{0x0F});
  EXPECT_EQ(mask.data().pixelsLength, 1);
  EXPECT_EQ(mask.data().pixelsOffset, 0);
  EXPECT_EQ(mask.sourceWidth, 8.0f);
  EXPECT_EQ(mask.sourceHeight, 4.0f);
  EXPECT_TRUE(mask.custom);
  EXPECT_EQ(mask.offsetX, 0);
  EXPECT_EQ(mask.offsetY, 0);
  // At half scale (7, 1) falls in column 3 of row 0, bit 3, which is set; (0, 2) falls in row 1,
  // bit 4, which is clear. The last three points lie outside the 8 x 4 rectangle. Cutting -0.5
  // towards zero would give column 0, a hit, so the bounds have to be tested before the cell is
  // computed.
  for (const Point& point : std::vector<Point>{{0, 0, true},
                                               {7, 1, true},
                                               {0, 2, false},
                                               {0, 3.9f, false},
                                               {8, 0, false},
                                               {-0.5f, 0, false},
                                               {0, 4, false}}) {
    EXPECT_EQ(mask.HitTest(8, 4, point.x, point.y), point.hits) << point.x << ", " << point.y;
  }
}

TEST_F(PixelPackTest, BytesBeforeTheOffsetAreLeftOutAndMiss) {
  // Eight cells per row: row 2 starts mask byte 2, row 3 mask byte 3, stored first.
  const auto masks = ShipAndRead(BuildPack({{.name = "btn",
                                             .scale = 1,
                                             .width = 8,
                                             .offset = 3,
                                             .pixels = {0xFF},
                                             .swidth = 8,
                                             .sheight = 8}}));
  ASSERT_TRUE(masks.has_value());
  const Loomkit::PixelHitTest& mask = masks->at("btn");
  // Row 3 starts at bit 24, so byte 3, which less the offset of 3 is stored byte 0. Row 2 gives
  // index -1 and row 4 index 1, both outside the single stored byte.
  for (const Point& point : std::vector<Point>{
           {0, 2, false}, {7, 2, false}, {0, 3, true}, {7, 3, true}, {0, 4, false}}) {
    EXPECT_EQ(mask.HitTest(8, 8, point.x, point.y), point.hits) << point.x << ", " << point.y;
  }
}

// The unnamed mask has a usable scale of 1, so the missing name alone rules it out. The first
// "flat" is skipped before the name is recorded, which lets the later one in.
TEST_F(PixelPackTest, FirstMaskOfANameWinsAndUnusableMasksAreSkippedWithAWarning) {
  const auto masks = ShipAndRead(BuildPack({
      {.name = std::nullopt, .width = 8, .pixels = {0xFF}},
      {.name = "flat", .scale = 0, .width = 8, .pixels = {0xFF}},
      {.name = "btn", .width = 8, .pixels = {0x01}},
      {.name = "btn", .width = 8, .pixels = {0xFF}},
      {.name = "flat", .scale = 1, .width = 8, .pixels = {0x02}},
  }));
  ASSERT_TRUE(masks.has_value());
  ASSERT_EQ(masks->size(), 2u);
  EXPECT_EQ(masks->at("btn").data().pixels, std::vector<std::uint8_t>{0x01});
  EXPECT_EQ(masks->at("flat").data().pixels, std::vector<std::uint8_t>{0x02})
      << "a skipped mask does not take its name";
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "PixelPack: LOOM/common/pixels.bytes holds a mask without a name"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "PixelPack: mask flat of LOOM/common/pixels.bytes has scale 0"));
}

TEST_F(PixelPackTest, DamagedPackReadsAsNothing) {
  std::vector<std::uint8_t> pack = BuildPack({{.name = "btn", .width = 8, .pixels = {0xFF}}});
  // Half the bytes no longer hold everything the offsets refer to, so the verifier refuses the
  // pack before a mask is read.
  pack.resize(pack.size() / 2);
  EXPECT_EQ(ShipAndRead(pack), std::nullopt);
}

TEST(PixelHitTestTest, PackageMaskScalesFromItsSourceSizeAndReadsFromItsOffset) {
  // Four cells per row over a 16 x 64 source at half scale: one cell covers 4 x 4 source pixels.
  // Byte 0 belongs to another mask; this one's first row is set, its second clear.
  auto data = std::make_shared<Loomkit::PixelHitTestData>(
      Loomkit::PixelHitTestData{4, 0.5f, {0x00, 0x0F}, 1, 1});
  // The record is built directly with an x offset of 4 and a last argument of false; masks read
  // from a pack have offsets of 0 and true there.
  const Loomkit::PixelHitTest mask(data, 4, 0, 16, 64, false);
  // The stored byte is index 1 because of the offset. Row 0, column 2 reads its bit 2, which is
  // set.
  for (const Point& point : std::vector<Point>{
           {15, 0, true},    // column 2 after the x offset of 4
           {4, 3, true},     // column 0
           {2, 0, false},    // left of the x offset
           {15, 4, false},   // row 1: bit 6 clear
           {15, 63, false},  // row 15 lies in byte 7, past the mask's one byte
       }) {
    EXPECT_EQ(mask.HitTest(16, 64, point.x, point.y), point.hits) << point.x << ", " << point.y;
  }
}

}  // namespace
}  // namespace Mox::Dravel

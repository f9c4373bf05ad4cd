/*
 * Checks the life of a render texture's pixels, from clamped size through first write to release,
 * and which source pixels Graphics::Blit picks when sizes differ. The blit tests store each source
 * pixel's coordinates in its colour, so the destination's colours tell where they came from.
 */
#include "platform/engine/render_texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/graphics.h"

namespace engine {
namespace {

struct SizeCase {
  int width, height, depth;
  int expectedWidth, expectedHeight, expectedDepth;
};

TEST(RenderTexture, KeepsItsSizeWithinOneTo16384AndADepthOfZeroOrMore) {
  Engine engine;
  const SizeCase cases[] = {
      {720, 1600, 0, 720, 1600, 0},
      {0, -5, -24, 1, 1, 0},
      {20000, 16384, 24, 16384, 16384, 24},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    auto* texture = engine.CreateObject<RenderTexture>("rt", c.width, c.height, c.depth);
    EXPECT_EQ(texture->width(), c.expectedWidth);
    EXPECT_EQ(texture->height(), c.expectedHeight);
    EXPECT_EQ(texture->depth(), c.expectedDepth);
    EXPECT_EQ(texture->format(), RenderTextureFormat::ARGB32);
    EXPECT_FALSE(texture->IsCreated()) << "no pixels before the first use";
    EXPECT_TRUE(texture->pixels().empty());
  }
}

TEST(RenderTexture, ReleaseLetsGoOfThePixelsAndTheNextWriteMakesThemAgain) {
  Engine engine;
  auto* texture = engine.CreateObject<RenderTexture>("rt", 3, 2, 0);
  // No Create call is needed: asking for the writable pixels makes them.
  texture->writablePixels()[0] = 200;
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(texture->pixels().size(), 3u * 2 * Texture::kBytesPerPixel);
  texture->Release();
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_TRUE(texture->pixels().empty());
  EXPECT_EQ(texture->width(), 3) << "the size stays";
  // The 200 written before Release is gone, since making the pixels again fills them with zeros.
  EXPECT_EQ(texture->writablePixels()[0], 0) << "made again, transparent black";
}

// Pixel (x, y) of a w-wide texture holds (x, y, 7, 255).
void FillCoordinates(RenderTexture& texture) {
  const std::span<std::uint8_t> pixels = texture.writablePixels();
  for (int y = 0; y < texture.height(); ++y) {
    for (int x = 0; x < texture.width(); ++x) {
      std::uint8_t* pixel = &pixels[(std::size_t(y) * texture.width() + x) * 4];
      // Each coordinate has to fit in one byte, so sides up to 256 can be told apart.
      pixel[0] = std::uint8_t(x);
      pixel[1] = std::uint8_t(y);
      pixel[2] = 7;
      pixel[3] = 255;
    }
  }
}

// The source column and row each destination pixel shows, row by row.
std::vector<std::pair<int, int>> Sampled(const RenderTexture& texture) {
  std::vector<std::pair<int, int>> sampled;
  // This read does not create pixels; a texture without any gives an empty list.
  const std::span<const std::uint8_t> pixels = texture.pixels();
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // The constant blue value tells a copied pixel from a cleared one, which would hold 0.
    EXPECT_EQ(pixels[i + 2], 7);
    sampled.emplace_back(pixels[i], pixels[i + 1]);
  }
  return sampled;
}

TEST(GraphicsBlit, ScalesToTheDestinationByTheSourcePixelUnderEachCentre) {
  Engine engine;
  auto* source = engine.CreateObject<RenderTexture>("source", 4, 2, 0);
  FillCoordinates(*source);
  auto* same = engine.CreateObject<RenderTexture>("same", 4, 2, 0);
  Graphics::Blit(*source, *same);
  EXPECT_EQ(Sampled(*same), Sampled(*source));

  // A destination centre maps to (i + 0.5) * source side / destination side, rounded down: columns
  // 0.5 * 2 = 1 and 1.5 * 2 = 3, row 0.5 * 2 = 1.
  auto* half = engine.CreateObject<RenderTexture>("half", 2, 1, 0);
  Graphics::Blit(*source, *half);
  EXPECT_EQ(Sampled(*half), (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}}));

  // Doubling the width shows each column twice: centres fall at 0.25, 0.75, 1.25 and so on.
  auto* wide = engine.CreateObject<RenderTexture>("wide", 8, 1, 0);
  Graphics::Blit(*source, *wide);
  EXPECT_EQ(Sampled(*wide), (std::vector<std::pair<int, int>>{
                                {0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {3, 1}, {3, 1}}));

  // Uneven ratios skip or repeat: columns 0.67, 2 and 3.33 give 0, 2 and 3, while rows 0.33, 1 and
  // 1.67 give 0, 1 and 1.
  auto* uneven = engine.CreateObject<RenderTexture>("uneven", 3, 3, 0);
  Graphics::Blit(*source, *uneven);
  EXPECT_EQ(Sampled(*uneven),
            (std::vector<std::pair<int, int>>{
                {0, 0}, {2, 0}, {3, 0}, {0, 1}, {2, 1}, {3, 1}, {0, 1}, {2, 1}, {3, 1}}));
}

TEST(GraphicsBlit, ASourceWithoutPixelsLeavesTheDestination) {
  Engine engine;
  auto* empty = engine.CreateObject<RenderTexture>("empty", 4, 4, 0);
  auto* destination = engine.CreateObject<RenderTexture>("destination", 2, 2, 0);
  destination->writablePixels()[0] = 99;
  // The source was never written, so the 99 must stay and the blit must not create the source's
  // pixels.
  Graphics::Blit(*empty, *destination);
  EXPECT_EQ(destination->pixels()[0], 99);
  EXPECT_FALSE(empty->IsCreated());
}

}  // namespace
}  // namespace engine

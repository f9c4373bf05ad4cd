/*
 * Checks image decoding and encoding by round trips in memory, without image files. PNG is
 * lossless and must return identical pixels, JPEG is compared with a tolerance, and bytes that are
 * no image must leave the texture untouched.
 */
#include "platform/engine/texture.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "platform/engine/engine.h"

namespace engine {
namespace {

class TextureTest : public ::testing::Test {
 protected:
  // A 3 x 2 image whose pixels all differ, so a swapped row or channel shows.
  Texture2D* Pattern() {
    DecodedImage image{3, 2, {}, {}};
    // Pixel 0 is (0, 255, 0, 255) and pixel 5 is (200, 55, 35, 255).
    for (int i = 0; i < 6; ++i) {
      image.pixels.insert(image.pixels.end(), {std::uint8_t(i * 40), std::uint8_t(255 - i * 40),
                                               std::uint8_t(i * 7), 255});
    }
    return engine.CreateObject<Texture2D>("pattern", std::move(image));
  }

  Engine engine;
};

TEST_F(TextureTest, PngBytesDecodeToTheSameSizeAndPixels) {
  Texture2D* original = Pattern();
  const std::vector<std::uint8_t> png = original->EncodeToPNG();
  ASSERT_FALSE(png.empty());

  DecodedImage decoded = Texture2D::Decode(png);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  // The form with four iterators also compares the lengths, so missing or extra pixels fail.
  EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), original->pixels().begin(),
                         original->pixels().end()));
}

TEST_F(TextureTest, JpegBytesDecodeToRgbaOfTheirSize) {
  // A uniform grey image of 8 x 4 pixels with three channels, 96 bytes, so the decoder has to add
  // the alpha.
  std::vector<std::uint8_t> rgb(8 * 4 * 3, 200);
  std::vector<std::uint8_t> jpeg;
  stbi_write_jpg_to_func(
      [](void* out, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(out)->insert(
            static_cast<std::vector<std::uint8_t>*>(out)->end(), bytes, bytes + size);
      },
      &jpeg, 8, 4, 3, rgb.data(), 90);

  // Starts at 1 x 1 so that the load has to replace the size as well as the pixels.
  Texture2D* texture = engine.CreateObject<Texture2D>("photo", 1, 1);
  EXPECT_EQ(texture->LoadImage(jpeg), "");
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 4);
  ASSERT_EQ(texture->pixels().size(), 8u * 4u * 4u);
  EXPECT_EQ(texture->pixels()[3], 255);  // alpha added
  // JPEG is lossy, so the grey may come back slightly off 200.
  EXPECT_NEAR(texture->pixels()[0], 200, 3);
}

TEST_F(TextureTest, BytesThatAreNoImageFailAndLeaveTheTextureAsItWas) {
  Texture2D* texture = Pattern();
  // A copy is needed because pixels() is a view of the texture's own storage and would follow any
  // change.
  const std::vector<std::uint8_t> pixelsBefore(texture->pixels().begin(), texture->pixels().end());
  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', 'n',
                                          ' ', 'i', 'm', 'a', 'g', 'e'};

  const std::string error = texture->LoadImage(garbage);
  EXPECT_NE(error.find("not a PNG or JPEG image"), std::string::npos) << error;
  EXPECT_EQ(texture->width(), 3);
  EXPECT_TRUE(std::equal(pixelsBefore.begin(), pixelsBefore.end(), texture->pixels().begin()));
  // Empty input is turned away before it reaches stb.
  EXPECT_FALSE(Texture2D::Decode({}).ok());
}

}  // namespace
}  // namespace engine

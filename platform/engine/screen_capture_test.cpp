/*
 * Checks both sources of a screenshot, the set picture and the black fallback, and that a picture
 * does not outlive its engine.
 */
#include "platform/engine/screen_capture.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/screen.h"

namespace engine {
namespace {

TEST(ScreenCaptureTest, CapturesTheSetPictureOrOpaqueBlackOfTheScreenSize) {
  Engine engine;
  Screen::SetResolution(3, 2);
  Texture2D* black = ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_EQ(black->width(), 3);
  EXPECT_EQ(black->height(), 2);
  EXPECT_EQ(black->pixels()[3], 255);
  EXPECT_EQ(black->pixels()[0], 0);

  // One pixel against a 3 by 2 screen: the set picture decides the size. PNG is lossless, so the
  // bytes must survive encoding and decoding exactly.
  ScreenCapture::SetScreenImage({1, 1, {10, 20, 30, 255}, {}});
  Texture2D* shot = ScreenCapture::CaptureScreenshotAsTexture();
  const DecodedImage decoded = Texture2D::Decode(shot->EncodeToPNG());
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.pixels, (std::vector<std::uint8_t>{10, 20, 30, 255}));
}

TEST(ScreenCaptureTest, EachEngineStartsWithoutAPicture) {
  {
    Engine engine;
    ScreenCapture::SetScreenImage({1, 1, {1, 2, 3, 4}, {}});
  }
  Engine engine;
  Screen::SetResolution(1, 1);
  // The picture set under the first engine would give 1 here.
  EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture()->pixels()[0], 0);
}

}  // namespace
}  // namespace engine

/*
 * Checks the frame capture of PostProcessManager: arming it, the one copy of a camera's colour
 * target that follows, the texture that receives it and the wrapper that shows it in a UI loader.
 * The manager's state is static, so a test arms or generates, runs a frame where the copy has to
 * come from rendering, and reads the result back through the manager. Rendering is judged by the
 * lines that Frame returns, filtered by their beginning. The fixture clears the shared state after
 * each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/engine/screen.h"
#include "postfx/custom_post_process_frame_feature.h"
#include "postfx/post_process_manager.h"
#include "postfx/postfx_test_scene.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/ui_content_scaler.h"

namespace Mox::Dravel {
namespace {

using Manager = PostProcessManager;

class FrameCaptureTest : public PostfxScene {
 protected:
  // The manager, the scale factor and the screen are static and outlive a test, so they are reset
  // here. This body runs before the base's destructor, while the scene still exists.
  ~FrameCaptureTest() override {
    Manager::StopCaptureFrame();
    Manager::SetTexture(nullptr);
    Manager::SetNTexture(nullptr);
    Loomkit::UIContentScaler::scaleFactor = 1;
    engine::Screen::Reset();
  }

  // The cast is unchecked and relies on the frame feature being the second entry of the renderer's
  // features.
  CustomPostProcessFrameFeature& frameFeature() const {
    return static_cast<CustomPostProcessFrameFeature&>(
        *pipeline->rendererData()->rendererFeatures()[1]);
  }
  // Colour target pixel (x, y) holds (x, y, 9, 255).
  static void FillCoordinates(engine::RenderTexture& target) {
    const std::span<std::uint8_t> pixels = target.writablePixels();
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        // Rows are packed at 4 bytes a pixel. Coordinates wrap at 256, so the values are unique
        // only on small targets.
        std::uint8_t* pixel = &pixels[(std::size_t(y) * target.width() + x) * 4];
        pixel[0] = std::uint8_t(x);
        pixel[1] = std::uint8_t(y);
        pixel[2] = 9;
        pixel[3] = 255;
      }
    }
  }
};

// A row gives the screen size and scale factor, then the expected texture size.
struct SizeCase {
  int screenWidth, screenHeight;
  float factor;
  int width, height;
};

TEST_F(FrameCaptureTest, TheTextureHasTheScreenSizeOverTheScaleFactorTruncated) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // 1080 / 0.7 is 1542.86 and 2400 / 0.7 is 3428.57, both cut to whole pixels. A factor that is
  // zero, negative, NaN or infinite counts as 1, and each side is held within 1 to 16384: 40000 /
  // 0.001 would be 40 million.
  const SizeCase cases[] = {
      {1080, 2400, 1.5f, 720, 1600},      {1080, 2400, 0.7f, 1542, 3428},
      {1280, 720, 1, 1280, 720},          {1080, 2400, 0, 1080, 2400},
      {1080, 2400, nan, 1080, 2400},      {1080, 2400, -2, 1080, 2400},
      {1080, 2400, infinity, 1080, 2400}, {0, 0, 1, 1, 1},
      {40000, 720, 0.001f, 16384, 16384},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.screenWidth << " x " << c.screenHeight << " at " << c.factor);
    engine::Screen::SetResolution(c.screenWidth, c.screenHeight);
    Loomkit::UIContentScaler::scaleFactor = c.factor;
    Manager::GenerateFrameTexture();
    engine::RenderTexture* texture = Manager::texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), c.width);
    EXPECT_EQ(texture->height(), c.height);
    EXPECT_EQ(texture->depth(), 0);
    EXPECT_EQ(texture->format(), engine::RenderTextureFormat::ARGB32);
    const std::shared_ptr<Loomkit::NTexture>& wrapper = Manager::nTexture();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->nativeTexture(), texture);
    EXPECT_EQ(wrapper->region(), (engine::Rect{0, 0, float(c.width), float(c.height)}));
    EXPECT_EQ(wrapper->uvRect, (engine::Rect{0, 0, 1, 1}));
    Manager::GenerateFrameTexture();
    EXPECT_EQ(Manager::texture(), texture) << "made only when there is none";
    // Generating keeps an existing texture, so without this the next case would still see the old
    // size.
    Manager::DestroyFrameTexture();
  }
}

TEST_F(FrameCaptureTest, OneArmingGivesOneCopyOfTheColourTargetIntoANewTexture) {
  engine::Screen::SetResolution(8, 4);
  Loomkit::UIContentScaler::scaleFactor = 2;
  Install();
  Step();
  FillCoordinates(*cameraData->colorTexture());
  // Arming twice equals arming once: it sets a flag, and the texture is made only when the copy
  // runs.
  Manager::StartCaptureFrame();
  Manager::StartCaptureFrame();
  EXPECT_TRUE(Manager::captureFrame());
  EXPECT_EQ(Manager::texture(), nullptr);

  EXPECT_EQ(Starting(Frame(), "Blit"), Lines{"Blit _CameraColorTexture CaptureFrame -"});
  EXPECT_FALSE(Manager::captureFrame());
  engine::RenderTexture* texture = Manager::texture();
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->width(), 4);
  ASSERT_EQ(texture->height(), 2);
  const std::span<const std::uint8_t> pixels = texture->pixels();
  ASSERT_EQ(pixels.size(), 4u * 2 * 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t* pixel = &pixels[(std::size_t(y) * 4 + x) * 4];
      // The centre of copy pixel (1, 0) is (1.5, 0.5), which at factor 2 is source position (3,
      // 1), the values expected here.
      EXPECT_EQ(pixel[0], 2 * x + 1) << x << ", " << y;
      EXPECT_EQ(pixel[1], 2 * y + 1) << x << ", " << y;
      EXPECT_EQ(pixel[2], 9);
    }
  }
  EXPECT_EQ(Starting(Frame(), "Blit"), Lines{}) << "disarmed";
}

TEST_F(FrameCaptureTest, OnlyTheFinalTargetCameraOfAStackCopies) {
  Install();
  auto* overlay = engine::GameObject::Create("Overlay Camera")->AddComponent<engine::Camera>();
  auto* overlayData = overlay->gameObject()->AddComponent<render::AdditionalCameraData>();
  overlayData->SetRenderType(render::CameraRenderType::Overlay);
  overlayData->SetColorTarget({"_OverlayColor"});
  cameraData->AddToStack(overlay);
  Manager::StartCaptureFrame();
  const Lines frame = Frame();
  EXPECT_EQ(Starting(frame, "Execute CustomPostProcessFramePass").size(), 1u);
  // The overlay renders last and resolves the stack, so the copy comes from its own target and not
  // from the main camera's.
  EXPECT_EQ(Starting(frame, "Blit"), Lines{"Blit _OverlayColor CaptureFrame -"});
  const Lines executed = Starting(frame, "RenderCamera");
  EXPECT_EQ(executed,
            (Lines{"RenderCamera Main Camera intermediate", "RenderCamera Overlay Camera final"}));
}

TEST_F(FrameCaptureTest, AnArmedCaptureWaitsForAFinalTargetCameraAndForTheDataAsset) {
  Install();
  Manager::StartCaptureFrame();
  camera->SetEnabled(false);
  EXPECT_EQ(Starting(Frame(), "Blit"), Lines{});
  EXPECT_TRUE(Manager::captureFrame()) << "no camera rendered";

  camera->SetEnabled(true);
  // Keeps a handle to the asset so that the same one can be put back below.
  engine::Ref<CustomPostProcessFrameData> data = frameFeature().postData;
  EXPECT_EQ(frameFeature().pass()->data(), data.get());
  EXPECT_NE(data->shaders.blur.get(), nullptr) << "the built-in blur shader";
  // The feature looks at postData again for the next frame: without it no pass is enqueued, so
  // nothing clears the flag.
  frameFeature().postData = nullptr;
  const Lines withoutData = Frame();
  EXPECT_EQ(Starting(withoutData, "EnqueuePass CustomPostProcessFramePass"), Lines{});
  EXPECT_TRUE(Manager::captureFrame()) << "no data asset";
  EXPECT_EQ(Manager::texture(), nullptr);

  frameFeature().postData = data;
  EXPECT_EQ(Starting(Frame(), "EnqueuePass CustomPostProcessFramePass"),
            Lines{"EnqueuePass CustomPostProcessFramePass 1000"});
  EXPECT_FALSE(Manager::captureFrame());
}

TEST_F(FrameCaptureTest, ALaterCaptureCopiesIntoTheFirstTextureAtItsFirstSize) {
  Install();
  Manager::StartCaptureFrame();
  Step();
  engine::RenderTexture* first = Manager::texture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), engine::Screen::kDefaultWidth);

  // Only a missing texture is sized from the screen, so this change reaches the camera's target
  // but not the capture.
  engine::Screen::SetResolution(640, 360);
  Manager::StartCaptureFrame();
  Step();
  EXPECT_EQ(Manager::texture(), first);
  EXPECT_EQ(first->width(), engine::Screen::kDefaultWidth);
  EXPECT_EQ(first->height(), engine::Screen::kDefaultHeight);
  EXPECT_EQ(cameraData->colorTexture()->width(), 640) << "the colour target follows the screen";
}

TEST_F(FrameCaptureTest, ATextureDestroyedElsewhereCountsAsNoneAndTheNextCaptureMakesOne) {
  Install();
  Manager::GenerateFrameTexture();
  engine::RenderTexture* first = Manager::texture();
  // Destroys the texture without telling the manager, whose accessor must then report null and not
  // a dead object.
  engine::DestroyImmediate(first);
  EXPECT_EQ(Manager::texture(), nullptr);
  Manager::DestroyFrameTexture();
  EXPECT_NE(Manager::nTexture(), nullptr) << "without a texture destroying does nothing";

  Manager::StartCaptureFrame();
  Step();
  ASSERT_NE(Manager::texture(), nullptr);
  EXPECT_NE(Manager::texture(), first);
}

TEST_F(FrameCaptureTest, ShowFrameHandsTheLoaderTheWrapperOrNull) {
  auto loader = std::make_shared<Loomkit::GLoader>();
  auto* picture = engine.CreateObject<engine::Texture2D>("picture", 3, 5);
  // Starts with a picture so that the null shown next visibly replaces something.
  loader->SetTexture(std::make_shared<Loomkit::NTexture>(picture));
  Manager::ShowFrame(loader.get());
  EXPECT_EQ(loader->texture(), nullptr) << "no texture yet";
  EXPECT_EQ(loader->sourceWidth, 0);

  engine::Screen::SetResolution(300, 200);
  Manager::GenerateFrameTexture();
  Manager::ShowFrame(loader.get());
  EXPECT_EQ(loader->texture(), Manager::nTexture());
  EXPECT_EQ(loader->sourceWidth, 300);
  EXPECT_EQ(loader->sourceHeight, 200);
  // A null loader is accepted and leaves the earlier one as it was.
  Manager::ShowFrame(nullptr);
  EXPECT_EQ(loader->texture(), Manager::nTexture());
}

TEST_F(FrameCaptureTest, DestroyReleasesTheTextureAndDisposesTheWrapper) {
  Manager::DestroyFrameTexture();
  EXPECT_EQ(Manager::texture(), nullptr);
  EXPECT_EQ(Manager::nTexture(), nullptr);

  Manager::GenerateFrameTexture();
  engine::RenderTexture* texture = Manager::texture();
  // IsCreated has to be true first, or the check after destroying would prove nothing.
  texture->Create();
  // This extra owner keeps the wrapper alive after the manager lets go, so disposed can still be
  // read.
  const std::shared_ptr<Loomkit::NTexture> wrapper = Manager::nTexture();
  Manager::DestroyFrameTexture();
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_EQ(Manager::texture(), nullptr);
  EXPECT_EQ(Manager::nTexture(), nullptr);
  EXPECT_TRUE(wrapper->disposed());

  Manager::GenerateFrameTexture();
  texture = Manager::texture();
  texture->Create();
  Manager::SetNTexture(nullptr);
  Manager::DestroyFrameTexture();
  EXPECT_FALSE(texture->IsCreated()) << "a wrapper cleared by the scripts: only the texture";
  EXPECT_EQ(Manager::texture(), nullptr);
}

}  // namespace
}  // namespace Mox::Dravel

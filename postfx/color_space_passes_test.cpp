/*
 * Checks the two colour-space passes by running whole frames and comparing the trace lines and the
 * global shader keywords they leave behind. Each test sets up the scene, calls Install, then
 * renders; the device level is changed between frames, because the passes pick their keywords from
 * it while they run. The level lives in the QualityManager singleton and the keywords are global,
 * so both carry over from one frame to the next.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/engine/shader.h"
#include "postfx/gamma_to_linear_feature.h"
#include "postfx/linear_to_gamma_feature.h"
#include "postfx/postfx_test_scene.h"
#include "ui/quality_manager.h"

namespace Mox::Dravel {
namespace {

constexpr const char* kG2L = "_GAMMA_TO_LINEAR_CONVERSION";
constexpr const char* kL2G = "_LINEAR_TO_GAMMA_CONVERSION";

class ColorSpacePassesTest : public PostfxScene {
 protected:
  ~ColorSpacePassesTest() override {
    // The level outlives the fixture, so it goes back to High for the tests that follow.
    QualityManager::Instance().deviceLevel = DevicePerformanceLevel::High;
  }

  static void SetLevel(int level) {
    QualityManager::Instance().deviceLevel = static_cast<DevicePerformanceLevel>(level);
  }
  // The lines of each camera's part of a frame, by camera.
  static std::map<std::string, Lines> ByCamera(const Lines& frame) {
    std::map<std::string, Lines> parts;
    // Lines before the first camera have no owner and are dropped. The pointer stays valid while
    // cameras are added, because inserting into a std::map moves no element.
    Lines* part = nullptr;
    for (const std::string& line : frame) {
      if (line.starts_with("RenderCamera ")) {
        // The name lies between the 13 characters of the prefix and the last space: in
        // "RenderCamera Main Camera final" that space is at 24, so 24 - 13 = 11 characters give
        // "Main Camera". A camera seen twice adds to the same list.
        part = &parts[line.substr(13, line.rfind(' ') - 13)];
      } else if (part != nullptr) {
        part->push_back(line);
      }
    }
    return parts;
  }
  static Lines Keywords(const Lines& lines) {
    Lines keywords;
    for (const std::string& line : lines) {
      // Matches both the Enable and the Disable lines and keeps their order.
      if (line.find("ShaderKeyword ") != std::string::npos) keywords.push_back(line);
    }
    return keywords;
  }
  static std::vector<bool> Enabled() {
    std::vector<bool> enabled;
    for (const char* keyword : {kG2L, kL2G, "LOWEND", "HIGH"}) {
      enabled.push_back(engine::Shader::IsKeywordEnabled(keyword));
    }
    return enabled;
  }
};

struct LevelCase {
  int level;
  std::vector<std::string> keywords;
  // Gamma-to-linear, linear-to-gamma, "LOWEND", "HIGH" after the frame.
  std::vector<bool> enabled;
};

TEST_F(ColorSpacePassesTest, ABaseCameraThatIsTheFinalTargetRunsBothPassesInFeatureOrder) {
  // The first four lines come from the linear-to-gamma pass and the last two from the
  // gamma-to-linear pass, which matches the command counts 4 and 2 expected below.
  const std::vector<std::string> notLow{"DisableShaderKeyword _GAMMA_TO_LINEAR_CONVERSION",
                     "EnableShaderKeyword _LINEAR_TO_GAMMA_CONVERSION",
                     "DisableShaderKeyword LOWEND",
                     "EnableShaderKeyword HIGH",
                     "DisableShaderKeyword _LINEAR_TO_GAMMA_CONVERSION",
                     "EnableShaderKeyword _GAMMA_TO_LINEAR_CONVERSION"};
  const LevelCase cases[] = {
      {0,
       {"DisableShaderKeyword _GAMMA_TO_LINEAR_CONVERSION",
        "DisableShaderKeyword _LINEAR_TO_GAMMA_CONVERSION", "EnableShaderKeyword LOWEND",
        "DisableShaderKeyword HIGH", "DisableShaderKeyword _GAMMA_TO_LINEAR_CONVERSION",
        "DisableShaderKeyword _LINEAR_TO_GAMMA_CONVERSION"},
       {false, false, true, false}},
      {1, notLow, {true, false, false, true}},
      {2, notLow, {true, false, false, true}},
      {3, notLow, {true, false, false, true}},
  };
  Install();
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    SetLevel(c.level);
    const Lines frame = Frame();
    EXPECT_EQ(Starting(frame, "EnqueuePass"),
              (Lines{"EnqueuePass CustomPostProcessPass 500",
                     "EnqueuePass CustomPostProcessFramePass 1000",
                     "EnqueuePass LinearToGammaPass 500", "EnqueuePass GammaToLinearPass 500"}));
    // The capture pass is enqueued second but runs last, as its event is 1000; the three at 500
    // keep their enqueue order.
    EXPECT_EQ(Starting(frame, "Execute "),
              (Lines{"Execute CustomPostProcessPass", "Execute LinearToGammaPass",
                     "Execute GammaToLinearPass", "Execute CustomPostProcessFramePass"}));
    // The capture is not armed, so it submits no buffer, and with no effect active the
    // post-process buffer holds 0 commands.
    EXPECT_EQ(Starting(frame, "ExecuteCommandBuffer "),
              (Lines{"ExecuteCommandBuffer Render CustomPostProcessing Effects 0",
                     "ExecuteCommandBuffer Linear To Gamma 4",
                     "ExecuteCommandBuffer Gamma To Linear 2"}));
    EXPECT_EQ(Keywords(frame), c.keywords);
    // Above level 0 the second pass undoes the first, so the frame ends with gamma-to-linear on
    // and linear-to-gamma off.
    EXPECT_EQ(Enabled(), c.enabled);
  }
}

TEST_F(ColorSpacePassesTest, PassesAreSetUpWithTheCameraColourTargetAndTheirTemporaryHandle) {
  cameraData->SetColorTarget({"_MainColor"});
  Install();
  Step();
  const auto& features = pipeline->rendererData()->rendererFeatures();
  // The casts are unchecked and rely on Install adding the features in the order post-process,
  // capture, to gamma, to linear.
  const auto* toGamma = static_cast<LinearToGammaFeature&>(*features[2]).pass();
  const auto* toLinear = static_cast<GammaToLinearFeature&>(*features[3]).pass();
  for (const ColorSpacePass* pass : {static_cast<const ColorSpacePass*>(toGamma),
                                     static_cast<const ColorSpacePass*>(toLinear)}) {
    SCOPED_TRACE(pass->passName());
    EXPECT_EQ(pass->source().name, "_MainColor");
    EXPECT_EQ(pass->source().texture.get(), cameraData->colorTexture());
    EXPECT_EQ(pass->destination().name(), "_MainColor");
    EXPECT_EQ(pass->temporaryColorTexture().name(), "_temporaryColorTexture1");
    EXPECT_EQ(pass->renderPassEvent, 500);
  }
  EXPECT_STREQ(toGamma->tag(), "Linear To Gamma");
  EXPECT_STREQ(toLinear->tag(), "Gamma To Linear");
}

TEST_F(ColorSpacePassesTest, AStackSwitchesToGammaOnItsBaseAndToLinearOnItsFinalOverlay) {
  auto* overlay = engine::GameObject::Create("Overlay Camera")->AddComponent<engine::Camera>();
  overlay->gameObject()->AddComponent<render::AdditionalCameraData>()->SetRenderType(
      render::CameraRenderType::Overlay);
  cameraData->AddToStack(overlay);
  Install();
  // Level 2 goes first and leaves gamma-to-linear on, so the level 0 frame has to switch it off by
  // itself.
  for (const int level : {2, 0}) {
    SCOPED_TRACE(level);
    SetLevel(level);
    const Lines frame = Frame();
    // Indexing with a camera that is not there gives an empty list, so the expectation fails
    // instead of crashing.
    std::map<std::string, Lines> parts = ByCamera(frame);
    EXPECT_EQ(Starting(parts["Main Camera"], "Execute "),
              (Lines{"Execute CustomPostProcessPass", "Execute LinearToGammaPass"}));
    EXPECT_EQ(Starting(parts["Overlay Camera"], "Execute "),
              (Lines{"Execute GammaToLinearPass", "Execute CustomPostProcessFramePass"}));
    if (level == 0) {
      for (const std::string& line : Keywords(frame)) {
        // The underscore tells the conversions from LOWEND, which level 0 does enable.
        EXPECT_FALSE(line.starts_with("EnableShaderKeyword _")) << "a conversion on: " << line;
      }
      EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, false}));
    }
  }
}

}  // namespace
}  // namespace Mox::Dravel

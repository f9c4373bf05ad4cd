/*
 * Steps a real engine with a RenderPipeline and checks the order of its work through two records:
 * the lines of the render trace and what RecordingFeature notes for each camera. The fixture
 * supplies the engine, a renderer asset and an active trace. Tests add features and cameras to
 * these, make the pipeline and step frames. Command buffers, shader keywords and the screen size
 * are shared beyond one test, so tests compare pool counts with earlier ones and reset the rest.
 */
#include "platform/render/render_pipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/shader.h"
#include "platform/render/internal_material.h"
#include "platform/render/render_trace.h"
#include "platform/render/renderer_feature.h"

namespace render {
namespace {

using Lines = std::vector<std::string>;

// A pass that records a sample and a keyword switch into a pooled buffer.
class SamplingPass final : public ScriptableRenderPass {
 public:
  SamplingPass(std::string name, int event) : ScriptableRenderPass(std::move(name)) {
    renderPassEvent = event;
  }
  void Execute(ScriptableRenderContext& context, RenderingData&) override {
    CommandBuffer* buffer = CommandBufferPool::Get(passName());
    buffer->BeginSample(passName());
    buffer->EnableShaderKeyword(passName() + "_ON");
    buffer->EndSample(passName());
    context.ExecuteCommandBuffer(*buffer);
    // Released within the pass, so the next pass can take the same buffer; the pool test relies on
    // this.
    CommandBufferPool::Release(buffer);
  }
};

// A feature that enqueues its passes for every camera and remembers what each camera looked like.
class RecordingFeature final : public ScriptableRendererFeature {
 public:
  RecordingFeature(std::string name, std::vector<int> events)
      : ScriptableRendererFeature(std::move(name)), events_(std::move(events)) {}

  // Create runs again after each asset change, so the old passes are dropped first, or they would
  // pile up. Passes are named by index: feature "a" with two events makes a.0 and a.1.
  void Create() override {
    ++creates;
    passes_.clear();
    for (std::size_t i = 0; i < events_.size(); ++i) {
      passes_.push_back(
          std::make_unique<SamplingPass>(name() + "." + std::to_string(i), events_[i]));
    }
  }
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) override {
    const CameraData& camera = renderingData.cameraData;
    // Gives one line per camera, with a word for each flag that is set and the target's name last,
    // such as "ui final overlay _CameraColorTexture".
    seen.push_back(camera.camera->name() + (camera.resolveFinalTarget ? " final" : "") +
                   (camera.postProcessEnabled ? " post" : "") +
                   (camera.renderType == CameraRenderType::Overlay ? " overlay" : "") + " " +
                   renderer.cameraColorTarget().name);
    // The renderer gets raw pointers while the feature keeps ownership, so passes_ must not be
    // rebuilt before the camera's passes have executed.
    for (const auto& pass : passes_) renderer.EnqueuePass(pass.get());
  }

  int creates = 0;
  Lines seen;

 private:
  std::vector<int> events_;
  std::vector<std::unique_ptr<SamplingPass>> passes_;
};

// Copies each camera's colour target into `into`.
class CopyingFeature final : public ScriptableRendererFeature {
 public:
  explicit CopyingFeature(engine::RenderTexture* into)
      : ScriptableRendererFeature("copy"), pass_(into) {}
  void Create() override {}
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
    // One pass serves all cameras. Overwriting its source is fine because a camera's passes
    // execute before the features are asked about the next camera.
    pass_.source = renderer.cameraColorTarget();
    renderer.EnqueuePass(&pass_);
  }

 private:
  struct Pass final : ScriptableRenderPass {
    explicit Pass(engine::RenderTexture* into) : ScriptableRenderPass("copy"), into(into) {}
    void Execute(ScriptableRenderContext& context, RenderingData&) override {
      CommandBuffer* buffer = CommandBufferPool::Get("copy");
      buffer->Blit(source, RenderTargetIdentifier::Of(into));
      context.ExecuteCommandBuffer(*buffer);
      CommandBufferPool::Release(buffer);
    }
    RenderTargetIdentifier source;
    engine::RenderTexture* into;
  };
  Pass pass_;
};

// Notes its late frame handler in the trace.
class TracesLateUpdate final : public engine::Behaviour {
 protected:
  void LateUpdate() override { Trace("LateUpdate"); }
};

class RenderPipelineTest : public ::testing::Test {
 protected:
  // Keywords and registered shaders live outside the engine object, so they are reset here to keep
  // them from reaching the next test.
  ~RenderPipelineTest() override { engine::Shader::Reset(); }

  engine::Camera* MakeCamera(const std::string& name, CameraRenderType type) {
    auto* object = engine::GameObject::Create(name);
    auto* camera = object->AddComponent<engine::Camera>();
    object->AddComponent<AdditionalCameraData>()->SetRenderType(type);
    return camera;
  }

  // With no events the feature enqueues nothing but still notes each camera, which is enough for
  // tests about camera order.
  std::shared_ptr<RecordingFeature> AddFeature(std::string name, std::vector<int> events = {}) {
    auto feature = std::make_shared<RecordingFeature>(std::move(name), std::move(events));
    asset->AddFeature(feature);
    return feature;
  }

  Lines LinesStartingWith(const std::string& call) const {
    Lines found;
    for (const std::string& line : trace.lines()) {
      // The added space makes the whole call name match: "Execute" does not pick up
      // "ExecuteCommandBuffer" lines. A line without arguments, such as "LateUpdate", is not
      // found.
      if (line.starts_with(call + " ")) found.push_back(line);
    }
    return found;
  }

  // Declared first, so the engine exists before the asset is created in it and is destroyed after
  // the trace.
  engine::Engine engine;
  RendererData* asset = engine.CreateObject<RendererData>("renderer");
  ScopedRenderTrace trace;
};

TEST_F(RenderPipelineTest, BaseCamerasRenderInCreationOrderEachFollowedByItsStack) {
  auto feature = AddFeature("f");
  engine::Camera* main = MakeCamera("main", CameraRenderType::Base);
  engine::Camera* ui = MakeCamera("ui", CameraRenderType::Overlay);
  engine::Camera* stray = MakeCamera("stray", CameraRenderType::Overlay);
  engine::Camera* effects = MakeCamera("effects", CameraRenderType::Overlay);
  // This camera has no AdditionalCameraData, which covers the path where Of returns null.
  engine::GameObject::Create("plain")->AddComponent<engine::Camera>();
  engine::Camera* off = MakeCamera("off", CameraRenderType::Base);
  off->SetEnabled(false);
  auto* mainData = AdditionalCameraData::Of(main);
  // Stacked in the opposite order to their creation, to show that the stack's order decides. The
  // second ui is dropped as a duplicate.
  mainData->AddToStack(effects);
  mainData->AddToStack(ui);
  mainData->AddToStack(ui);
  mainData->SetRenderPostProcessing(true);
  mainData->SetColorTarget({"_MainColor"});
  (void)stray;
  RenderPipeline pipeline(asset);

  engine.Step(1.0 / 30);
  // The main camera lacks "final" because ui, the last of its stack, carries it. Neither stray,
  // which is in no stack, nor off, which is disabled, appears. Only main was given a target name,
  // so the others show the default.
  EXPECT_EQ(feature->seen,
            (Lines{"main post _MainColor", "effects overlay _CameraColorTexture",
                   "ui final overlay _CameraColorTexture", "plain final _CameraColorTexture"}));
}

TEST_F(RenderPipelineTest, ACameraColourTargetHoldsScreenSizedPixelsThatACopyReads) {
  engine::Camera* main = MakeCamera("main", CameraRenderType::Base);
  auto* into = engine.CreateObject<engine::RenderTexture>("into", 2, 1, 0);
  asset->AddFeature(std::make_shared<CopyingFeature>(into));
  engine::Screen::SetResolution(4, 2);
  RenderPipeline pipeline(asset);
  AdditionalCameraData* data = AdditionalCameraData::Of(main);
  // Called before any frame so that the test can fill the pixels. The step below keeps this
  // texture because the screen size has not changed.
  engine::RenderTexture* target = data->colorTexture();
  EXPECT_EQ(target->width(), 4);
  EXPECT_EQ(target->height(), 2);
  EXPECT_EQ(target->depth(), 0);
  EXPECT_EQ(data->colorTarget(), (RenderTargetIdentifier{"_CameraColorTexture", target}));
  const std::span<std::uint8_t> pixels = target->writablePixels();
  // Each byte holds its own index, so a copied byte tells where it came from.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i);

  engine.Step(1.0 / 30);
  // The dash is the trace's mark for a copy without a material.
  EXPECT_EQ(LinesStartingWith("Blit"), Lines{"Blit _CameraColorTexture into -"});
  // Pixels 1 and 3 of the second row: the ones under the centres of the copy's two pixels.
  EXPECT_EQ(std::vector<std::uint8_t>(into->pixels().begin(), into->pixels().end()),
            (std::vector<std::uint8_t>{20, 21, 22, 23, 28, 29, 30, 31}));

  engine::Screen::SetResolution(6, 3);
  engine.Step(1.0 / 30);
  EXPECT_NE(data->colorTexture(), target) << "made anew for the new screen size";
  EXPECT_EQ(data->colorTexture()->width(), 6);
  // The fixture resets only shaders, so the screen size has to be put back here.
  engine::Screen::Reset();
}

TEST_F(RenderPipelineTest, CamerasRenderAfterTheLateFrameHandlers) {
  AddFeature("f");
  MakeCamera("main", CameraRenderType::Base)->gameObject()->AddComponent<TracesLateUpdate>();
  RenderPipeline pipeline(asset);
  engine.Step(1.0 / 30);
  // Drops the lines of the set-up and the first frame, "Create f" among them, leaving one ordinary
  // frame to compare.
  trace.Clear();
  engine.Step(1.0 / 30);
  // No EnqueuePass or Execute lines follow, since the feature has no events.
  EXPECT_EQ(trace.lines(), (Lines{"LateUpdate", "RenderCamera main final", "AddRenderPasses f"}));
}

TEST_F(RenderPipelineTest, AStackOfDeadOrBaseCamerasLeavesTheBaseCameraFinal) {
  auto feature = AddFeature("f");
  engine::Camera* main = MakeCamera("main", CameraRenderType::Base);
  engine::Camera* gone = MakeCamera("gone", CameraRenderType::Overlay);
  engine::Camera* other = MakeCamera("other", CameraRenderType::Base);
  AdditionalCameraData::Of(main)->AddToStack(gone);
  // A base camera in a stack is not drawn as an overlay; it still renders in its own turn.
  AdditionalCameraData::Of(main)->AddToStack(other);
  // The stack keeps its entry for the destroyed camera, and cameraStack() leaves it out. With no
  // usable overlay left, main itself must be final.
  engine.DestroyImmediate(gone->gameObject());
  RenderPipeline pipeline(asset);

  engine.Step(1.0 / 30);
  EXPECT_EQ(feature->seen,
            (Lines{"main final _CameraColorTexture", "other final _CameraColorTexture"}));
}

TEST_F(RenderPipelineTest, FeaturesAreCreatedAtLoadAndAfterEachChangeInAssetOrder) {
  auto first = AddFeature("first");
  auto second = AddFeature("second");
  // Both features were added before this, so the constructor creates them in a single round.
  RenderPipeline pipeline(asset);
  engine.Step(1.0 / 30);
  engine.Step(1.0 / 30);
  // Two frames without a change must not add another round.
  EXPECT_EQ(first->creates, 1);
  asset->SetDirty();
  engine.Step(1.0 / 30);
  EXPECT_EQ(first->creates, 2);
  EXPECT_EQ(second->creates, 2);
  EXPECT_EQ(LinesStartingWith("Create"),
            (Lines{"Create first", "Create second", "Create first", "Create second"}));
}

TEST_F(RenderPipelineTest, PassesOfSeveralFeaturesRunSortedStablyByEvent) {
  AddFeature("a", {500, 1000, 0});
  AddFeature("b", {500, 0});
  MakeCamera("main", CameraRenderType::Base);
  RenderPipeline pipeline(asset);
  engine.Step(1.0 / 30);
  // The passes at 0 are a.2 and b.1, at 500 a.0 and b.0, at 1000 a.1. Equal events keep the order
  // of enqueuing, so a's pass comes before b's.
  EXPECT_EQ(LinesStartingWith("Execute"),
            (Lines{"Execute a.2", "Execute b.1", "Execute a.0", "Execute b.0", "Execute a.1"}));
}

TEST_F(RenderPipelineTest, PooledBuffersAreReusedAndTheirKeywordSwitchesTakeEffect) {
  AddFeature("a", {0, 500});
  MakeCamera("main", CameraRenderType::Base);
  RenderPipeline pipeline(asset);
  // The pool outlives each test and may already hold buffers, so the count is compared with this
  // one and not with a fixed number.
  const std::size_t before = CommandBufferPool::createdCount();
  for (int frame = 0; frame < 3; ++frame) engine.Step(1.0 / 30);
  // Each pass releases its buffer before the next one asks, so at most one new buffer is needed
  // for all three frames.
  EXPECT_LE(CommandBufferPool::createdCount(), before + 1);
  EXPECT_EQ(CommandBufferPool::availableCount(), CommandBufferPool::createdCount());
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("a.0_ON"));
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("a.1_ON"));
  // Two passes in each of three frames make six executions.
  EXPECT_EQ(pipeline.context().executedCount(), 6);

  trace.Clear();
  engine.Step(1.0 / 30);
  // The number after each ExecuteCommandBuffer is the count of commands: begin, keyword and end.
  // It stays at 3 in the fourth frame, which shows that a reused buffer starts empty.
  EXPECT_EQ(trace.lines(),
            (Lines{"RenderCamera main final", "AddRenderPasses a", "EnqueuePass a.0 0",
                   "EnqueuePass a.1 500", "Execute a.0", "GetCommandBuffer a.0", "BeginSample a.0",
                   "EnableShaderKeyword a.0_ON", "EndSample a.0", "ExecuteCommandBuffer a.0 3",
                   "ReleaseCommandBuffer a.0", "Execute a.1", "GetCommandBuffer a.1",
                   "BeginSample a.1", "EnableShaderKeyword a.1_ON", "EndSample a.1",
                   "ExecuteCommandBuffer a.1 3", "ReleaseCommandBuffer a.1"}));
}

TEST_F(RenderPipelineTest, ABufferNotFromThePoolOrReleasedTwiceIsNotTakenBack) {
  CommandBuffer* buffer = CommandBufferPool::Get("once");
  // Taken while the buffer is lent out, so its one accepted release makes the count exactly one
  // higher. The second release finds it already idle, and the stranger is not among the buffers
  // the pool made.
  const std::size_t available = CommandBufferPool::availableCount();
  CommandBufferPool::Release(buffer);
  CommandBufferPool::Release(buffer);
  CommandBuffer stranger("stranger");
  CommandBufferPool::Release(&stranger);
  EXPECT_EQ(CommandBufferPool::availableCount(), available + 1);
}

TEST_F(RenderPipelineTest, InternalMaterialsTraceTheirWritesAndADestroyedPipelineStopsRendering) {
  engine::Shader::Register("Test/Internal");
  engine::Material* material = CreateEngineMaterial(engine::Shader::Find("Test/Internal"));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->hideFlags(), engine::HideFlags::HideAndDontSave);
  EXPECT_EQ(CreateEngineMaterial(nullptr), nullptr);
  material->SetFloat("_amount", 0.5f);
  material->SetInt("_clip", 1);
  material->SetVector("_Center", {0.5f, -0.2f, 10, 16});
  material->SetColor("_Tint", {1, 0, 0, 1});
  // Compared before any pipeline exists, so the trace holds only the creation and the four writes.
  // The call with a null shader left no line.
  EXPECT_EQ(
      trace.lines(),
      (Lines{"CreateEngineMaterial Test/Internal", "SetFloat Test/Internal _amount 0.5",
             "SetInt Test/Internal _clip 1", "SetVector Test/Internal _Center (0.5, -0.2, 10, 16)",
             "SetColor Test/Internal _Tint (1, 0, 0, 1)"}));

  auto feature = AddFeature("f");
  MakeCamera("main", CameraRenderType::Base);
  {
    // The scope ends the pipeline while the engine lives on, so its destructor has to remove the
    // frame step. The engine's next step then notes no camera, and the count stays at 1.
    RenderPipeline pipeline(asset);
    engine.Step(1.0 / 30);
  }
  engine.Step(1.0 / 30);
  EXPECT_EQ(feature->seen.size(), 1u);
}

}  // namespace
}  // namespace render

/*
 * Provides the shared test scene: an engine, a global volume over one profile, a camera with
 * post-processing on and a render trace. Tests change the profile, call Install when they need
 * rendering, then use Step or Frame to advance. Member order matters, because the initialisers
 * build on one another.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/shader.h"
#include "platform/render/additional_camera_data.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/render_trace.h"
#include "platform/render/volume.h"
#include "platform/render/volume_stack.h"
#include "postfx/builtin_pipeline.h"
#include "postfx/custom_post_process_renderer_feature.h"
#include "postfx/postfx_types.h"

namespace Mox::Dravel {

// A scene with one global volume over `profile` and one camera with post-processing on; the
// player's pipeline renders it once Install is called.
class PostfxScene : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  // The members already exist here, so the body only registers the effect types and links profile
  // and camera data.
  PostfxScene() {
    RegisterPostfxTypes();
    volume->SetProfile(profile);
    cameraData->SetRenderPostProcessing(true);
  }
  // The pipeline goes before the shaders are reset; the engine, declared first, is destroyed last.
  ~PostfxScene() override {
    pipeline.reset();
    engine::Shader::Reset();
  }

  void Install() { pipeline = BuiltinPipeline::Install(); }

  // Needs Install first. The cast is unchecked and relies on the custom feature being first in the
  // list.
  CustomPostProcessRendererFeature& feature() const {
    return static_cast<CustomPostProcessRendererFeature&>(
        *pipeline->rendererData()->rendererFeatures().front());
  }
  const MaterialLibrary& materials() const { return feature().pass()->materialLibrary(); }

  void Step() { engine.Step(1.0 / 30); }
  // The trace of one frame.
  Lines Frame() {
    // Drops lines from earlier frames, so the result covers a single step.
    trace.Clear();
    Step();
    return trace.lines();
  }
  static Lines Starting(const Lines& lines, std::string_view call) {
    Lines found;
    for (const std::string& line : lines) {
      if (line.starts_with(call)) found.push_back(line);
    }
    return found;
  }

  // Declared before the objects below, whose initialisers create them in this engine.
  engine::Engine engine;
  render::ScopedRenderTrace trace;
  render::VolumeProfile* profile = engine.CreateObject<render::VolumeProfile>("profile");
  render::Volume* volume =
      engine::GameObject::Create("Global Volume")->AddComponent<render::Volume>();
  engine::Camera* camera =
      engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  render::AdditionalCameraData* cameraData =
      camera->gameObject()->AddComponent<render::AdditionalCameraData>();
  std::unique_ptr<render::RenderPipeline> pipeline;
};

}  // namespace Mox::Dravel

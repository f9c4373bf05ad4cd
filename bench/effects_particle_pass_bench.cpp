// What the UI particle pass costs per UI frame: 50 particle behaviours, each on a softly clipped
// UI object with 4 tracked particle materials, run by the UI root after the stage update;
// against a plain loop making the same material writes on the same materials.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ratio_reporter.h"
#include "effects/particle_behaviour.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/stage.h"
#include "ui/ui_root.h"

namespace {

using PB = Vexel::ParticleBehaviour;

// Fifty behaviours with four materials each make 200 materials to write per pass.
constexpr int kBehaviours = 50;
constexpr int kMaterials = 4;

// Both benchmarks build this same scene. The materials of owners[i] lie at materials[i *
// kMaterials] and the three places after it, an order the plain loop relies on.
struct Scene {
  explicit Scene(engine::Engine& engine) {
    engine::GameObject::Create("UGUI")->AddComponent<Mox::Dravel::UIRoot>();
    for (int i = 0; i < kBehaviours; ++i) {
      engine::GameObject* target = engine::GameObject::Create("target");
      target->AddComponent<Loomkit::DisplayObjectInfo>();
      target->AddComponent<engine::SortingGroup>();
      // Holds the clip and stencil values that are to reach the particle materials of this target.
      auto* owner = engine.CreateObject<engine::Material>(nullptr, "ui");
      owner->EnableKeyword(PB::kSoftClipped);
      owner->SetVector(PB::kClipBox, {-1, 1, 0.01f, 0.01f});
      owner->SetVector(PB::kClipSoftness, {0.1f, 0.1f, 0, 0});
      owner->SetFloat(PB::kStencil, 1);
      owner->SetFloat(PB::kStencilComp, 3);
      target->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(owner);
      auto* behaviour = target->AddComponent<PB>();
      for (int m = 0; m < kMaterials; ++m) {
        engine::GameObject* fx = engine::GameObject::Create("fx_spark");
        fx->transform()->SetParent(target->transform());
        auto* renderer = fx->AddComponent<engine::ParticleSystemRenderer>();
        renderer->SetSharedMaterial(engine.CreateObject<engine::Material>(nullptr, "spark"));
        behaviour->addMaterial(renderer);
        // Taken from the behaviour's own list right after addMaterial, so the plain loop writes
        // the materials the behaviour tracks and not the ones passed to the renderers.
        materials.push_back(behaviour->materials.back().get());
      }
      owners.push_back(owner);
    }
    // One whole frame runs before timing, so first-frame work is not measured.
    engine.Step(1.0 / 60);
  }

  std::vector<engine::Material*> owners;
  std::vector<engine::Material*> materials;
};

void ParticlePass(benchmark::State& state) {
  engine::Engine engine;
  Scene scene(engine);
  Loomkit::Stage& stage = Loomkit::Stage::inst();
  // Raises the stage's event directly, without an engine step, so the rest of a frame stays out of
  // the figure.
  for (auto _ : state) stage.afterUpdate.Call();
  // Shows in the report how many behaviours the UI root holds; a value other than 50 means the two
  // sides did different amounts of work.
  state.counters["behaviours"] = Mox::Dravel::UIRoot::instance->particleBehaviourCount();
}
BENCHMARK(ParticlePass);

// Makes seven writes per material (one keyword, two vectors, four floats), so 1400 per iteration.
void PlainLoop(benchmark::State& state) {
  engine::Engine engine;
  Scene scene(engine);
  for (auto _ : state) {
    for (int i = 0; i < kBehaviours; ++i) {
      const engine::Material& owner = *scene.owners[i];
      for (int m = 0; m < kMaterials; ++m) {
        // For i = 2 and m = 3 the index is 11, the last material of the third owner.
        engine::Material& material = *scene.materials[i * kMaterials + m];
        material.EnableKeyword(PB::kSoftClipped);
        material.SetVector(PB::kClipBox, owner.GetVector(PB::kClipBox));
        material.SetVector(PB::kClipSoftness, owner.GetVector(PB::kClipSoftness));
        material.SetFloat(PB::kStencil, owner.GetFloat(PB::kStencil));
        material.SetFloat(PB::kStencilComp, owner.GetFloat(PB::kStencilComp));
        material.SetFloat(PB::kStencilOp, owner.GetFloat(PB::kStencilOp));
        material.SetFloat(PB::kStencilReadMask, owner.GetFloat(PB::kStencilReadMask));
      }
    }
    // Makes the compiler treat the writes as observed, so it cannot drop them as dead stores.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainLoop);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"ParticlePass", "PlainLoop"}});
}

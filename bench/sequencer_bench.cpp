// What the sequencer costs per frame: one engine frame with 100 playing directors of 10 active
// clips each, against a plain loop making the same prepare and process calls on the same
// behaviours; an empty engine frame shows what the frame itself costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/sequencer/clip_asset.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"

namespace {

constexpr int kDirectors = 100;
constexpr int kClips = 10;
// Long enough that no clip ends while measuring: at 1/60 per step, 1e9 would take 6e10 steps to
// reach.
constexpr double kLong = 1e9;

// Counts its calls, so neither side can drop them.
class CountingBehaviour final : public sequencer::ClipBehaviour {
 public:
  void PrepareFrame(sequencer::ClipInstance&, const sequencer::FrameInfo&) override { ++calls; }
  void ProcessFrame(sequencer::ClipInstance&, const sequencer::FrameInfo&,
                    engine::Object*) override {
    ++calls;
  }
  long calls = 0;
};

struct CountingAsset final : sequencer::ClipAsset {
  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph, engine::GameObject*) override {
    // Each call makes a new behaviour and gives it to the graph, so instances do not share a
    // counter.
    return graph.CreateInstance(std::make_unique<CountingBehaviour>());
  }
};

sequencer::SequenceAsset* MakeSequence(engine::Engine& engine) {
  auto track = std::make_shared<sequencer::AnimationTrack>();
  for (int i = 0; i < kClips; ++i) {
    // The clips have the same start and length, so they overlap completely and stay active
    // together.
    track->AddClip({"clip", 0, kLong, std::make_shared<CountingAsset>()});
  }
  return engine.CreateObject<sequencer::SequenceAsset>(
      "bench", kLong, std::vector<std::shared_ptr<sequencer::Track>>{track});
}

std::vector<sequencer::Director*> PlayDirectors(engine::Engine& engine) {
  sequencer::SequenceAsset* sequence = MakeSequence(engine);
  std::vector<sequencer::Director*> directors;
  for (int i = 0; i < kDirectors; ++i) {
    auto* director = engine::GameObject::Create("fx")->AddComponent<sequencer::Director>();
    // The directors share one sequence asset; the clip instances live in each director's own
    // graph.
    director->SetPlayableAsset(sequence);
    director->Play();
    directors.push_back(director);
  }
  // One step is taken before any timing, so the start-up work of playing is not measured and
  // PlainLoop finds the graphs populated.
  engine.Step(1.0 / 60);
  return directors;
}

void DirectorsFrame(benchmark::State& state) {
  engine::Engine engine;
  PlayDirectors(engine);
  for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(DirectorsFrame);

void EmptyFrame(benchmark::State& state) {
  engine::Engine engine;
  for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(EmptyFrame);

void PlainLoop(benchmark::State& state) {
  engine::Engine engine;
  std::vector<sequencer::ClipInstance*> clips;
  for (sequencer::Director* director : PlayDirectors(engine)) {
    // The graphs keep ownership. The raw pointers stay usable because PlainLoop does not step the
    // engine after collecting them.
    for (const auto& instance : director->graph()->instances()) clips.push_back(instance.get());
  }
  const sequencer::FrameInfo info{sequencer::EvaluationType::Playback, 1.0f / 60, 1,
                                  sequencer::PlayState::Playing};
  for (auto _ : state) {
    // A group is one director's ten clips: 0 to 9, then 10 to 19. The inner loops index a full
    // group, so the total must be a multiple of kClips.
    for (std::size_t first = 0; first < clips.size(); first += kClips) {
      for (std::size_t i = first; i < first + kClips; ++i) {
        clips[i]->behaviour()->PrepareFrame(*clips[i], info);
      }
      // Processing starts after the whole group is prepared, hence two loops instead of one.
      for (std::size_t i = first; i < first + kClips; ++i) {
        clips[i]->behaviour()->ProcessFrame(*clips[i], info, nullptr);
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainLoop);

}  // namespace

int main(int argc, char** argv) {
  // The ratio includes the engine frame's own cost; EmptyFrame in the table shows how much to
  // subtract.
  return bench::RunWithRatios(argc, argv, {{"DirectorsFrame", "PlainLoop"}});
}

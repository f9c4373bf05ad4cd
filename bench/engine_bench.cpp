// What one frame costs: 10,000 components with a frame handler, 10,000 routines waiting one
// frame, against 10,000 virtual calls in a plain loop. Two floors show what bounds each frame
// below the engine's own work: the same components' handlers called in a plain loop, and the
// same routines resumed in a plain loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace {

constexpr int kCount = 10000;

class Ticker : public engine::Behaviour {
 public:
  long ticks = 0;

 protected:
  void Update() override { ++ticks; }
};

void StepWithFrameHandlers(benchmark::State& state) {
  engine::Engine engine;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < kCount; ++i) {
    tickers.push_back(engine::GameObject::Create("t")->AddComponent<Ticker>());
  }
  engine.Step(0.016);
  for (auto _ : state) engine.Step(0.016);
  benchmark::DoNotOptimize(tickers.front()->ticks);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(StepWithFrameHandlers)->Unit(benchmark::kMicrosecond);

class Host : public engine::Behaviour {};

engine::Routine WaitForever(long& resumes) {
  for (;;) {
    co_await engine::NextFrame{};
    ++resumes;
  }
}

void StepWithRoutines(benchmark::State& state) {
  engine::Engine engine;
  auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
  long resumes = 0;
  for (int i = 0; i < kCount; ++i) host->StartCoroutine(WaitForever(resumes));
  engine.Step(0.016);
  for (auto _ : state) engine.Step(0.016);
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(StepWithRoutines)->Unit(benchmark::kMicrosecond);

// No engine loop: every component is started and enabled, and there is no order to keep.
void UpdateCallsOnComponents(benchmark::State& state) {
  engine::Engine engine;
  std::vector<engine::Behaviour*> behaviours;
  for (int i = 0; i < kCount; ++i) {
    behaviours.push_back(engine::GameObject::Create("t")->AddComponent<Ticker>());
  }
  for (auto _ : state) {
    for (engine::Behaviour* behaviour : behaviours) behaviour->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(UpdateCallsOnComponents)->Unit(benchmark::kMicrosecond);

// No scheduler: nothing waits, nothing is tested, nothing can stop.
void ResumesInALoop(benchmark::State& state) {
  engine::Engine engine;
  long resumes = 0;
  std::vector<engine::Routine::Handle> frames;
  for (int i = 0; i < kCount; ++i) frames.push_back(WaitForever(resumes).Release());
  // To the first wait, as starting a routine runs it.
  for (engine::Routine::Handle frame : frames) frame.resume();
  for (auto _ : state) {
    for (engine::Routine::Handle frame : frames) frame.resume();
    benchmark::ClobberMemory();
  }
  for (engine::Routine::Handle frame : frames) frame.destroy();
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(ResumesInALoop)->Unit(benchmark::kMicrosecond);

struct Handler {
  virtual ~Handler() = default;
  virtual void Update() = 0;
};
struct CountingHandler final : Handler {
  long ticks = 0;
  void Update() override { ++ticks; }
};

void VirtualCallsInALoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Handler>> handlers;
  for (int i = 0; i < kCount; ++i) handlers.push_back(std::make_unique<CountingHandler>());
  for (auto _ : state) {
    for (auto& handler : handlers) handler->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(VirtualCallsInALoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The log would only measure the terminal.
  engine::Debug::SetSink(nullptr);
  return bench::RunWithRatios(argc, argv,
                              {{"StepWithFrameHandlers", "VirtualCallsInALoop"},
                               {"StepWithRoutines", "VirtualCallsInALoop"},
                               {"UpdateCallsOnComponents", "VirtualCallsInALoop"},
                               {"ResumesInALoop", "VirtualCallsInALoop"},
                               {"StepWithFrameHandlers", "UpdateCallsOnComponents"},
                               {"StepWithRoutines", "ResumesInALoop"}});
}

// The remote log's cost on every engine log line: a line through the hook while the service has
// not matched the client (the gate that comes before any formatting), next to the same line with
// no hook; and how many matched lines per second reach a loopback service. The two log lines
// differ by a few nanoseconds: on a busy machine compare them with
// --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/ratio_reporter.h"
#include "diagnostics/real_time_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/peers/ws_game_server.h"

namespace {

using namespace Mox::Dravel;

bool StepUntil(engine::Engine& engine, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.Step(0);
    std::this_thread::yield();
  }
  return true;
}

// An engine whose log writes nowhere, and a remote log connected to a loopback service.
class Connected {
 public:
  explicit Connected(bool match) {
    engine::Debug::SetSink(nullptr);
    RealTimeLog::SetRELEASE_HOST("ws://127.0.0.1:" + std::to_string(server_.port()) + "/ssr");
    auto opened = RealTimeLog::instance()->Connect("1", "bench", 1);
    ok_ = StepUntil(engine_, [&] { return opened->IsDone(); }) && opened->result();
    if (ok_ && match) {
      server_.SendText(R"(["match","match"])");
      ok_ = StepUntil(engine_, [] { return RealTimeLog::instance()->sendEnabled(0); });
    }
  }
  ~Connected() {
    RealTimeLog::ResetForTests();
    engine_.Step(0);
    engine::Debug::Reset();
  }
  bool ok() const { return ok_; }
  engine::Engine& engine() { return engine_; }
  std::size_t received() const { return server_.Received().size(); }

 private:
  engine::Engine engine_;
  peers::WsGameServer server_;
  bool ok_ = false;
};

void BM_DebugLogUnhooked(benchmark::State& state) {
  engine::Engine engine;
  engine::Debug::SetSink(nullptr);
  for (auto _ : state) engine::Debug::Log("a plain engine log line of a usual length");
  engine::Debug::Reset();
}
BENCHMARK(BM_DebugLogUnhooked);

void BM_DebugLogHookedUnmatched(benchmark::State& state) {
  Connected connected(false);
  if (!connected.ok()) {
    state.SkipWithError("the loopback service did not connect");
    return;
  }
  for (auto _ : state) engine::Debug::Log("a plain engine log line of a usual length");
}
BENCHMARK(BM_DebugLogHookedUnmatched);

// Lines in batches below the pending bound, each batch waited for at the service.
void BM_MatchedLinesDelivered(benchmark::State& state) {
  constexpr int kBatch = 512;
  Connected connected(true);
  if (!connected.ok()) {
    state.SkipWithError("the loopback service did not match");
    return;
  }
  for (auto _ : state) {
    const std::size_t target = connected.received() + kBatch;
    for (int i = 0; i < kBatch; ++i) engine::Debug::Log("a matched engine log line");
    if (!StepUntil(connected.engine(), [&] { return connected.received() >= target; })) {
      state.SkipWithError("lines went missing");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MatchedLinesDelivered)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_DebugLogHookedUnmatched", "BM_DebugLogUnhooked"}});
}

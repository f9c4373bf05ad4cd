// What the asset layer's hot paths cost: a load-and-release pair of a loaded key through the
// facade, against the bare hash-map lookups it does; eviction of 10,000 pooled loaders, against
// the bare hash-map and list operations an eviction is made of.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/asset_loader_manager.h"
#include "assets/asset_manager.h"
#include "bench/ratio_reporter.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tools/pack/packer.h"

namespace {

namespace fs = std::filesystem;
using Mox::Dravel::AssetLoaderManager;
using Mox::Dravel::AssetManager;

// Number of keys per round in both eviction benchmarks; it also bounds their eviction loops and
// scales the item counts, so the two stay comparable.
constexpr int kPooled = 10000;
const std::string kKey = "main.lua";

// A packed app package with one script and a started catalogue, for the life of the program.
class Content {
 public:
  // The process id in the directory name keeps concurrent runs apart. engine_ is a member and
  // therefore already exists when this body runs; the package is written and both paths are set
  // before the catalogue starts.
  Content() : root_(fs::temp_directory_path() / ("assets_bench_" + std::to_string(getpid()))) {
    engine::Debug::SetSink([](engine::LogType, const std::string&) {});
    fs::create_directories(root_ / "source");
    fs::create_directories(root_ / "persistent");
    std::ofstream(root_ / "source" / kKey) << "print('main')";
    engine::Application::SetStreamingAssetsPath((root_ / "shipped").string());
    engine::Application::SetPersistentDataPath((root_ / "persistent").string());
    ok_ = pack::Packer::Pack(root_ / "source", root_ / "shipped").ok();
    auto started = catalog::Catalog::Instance().InitializeAsync(false);
    // Starting is asynchronous and advances as the engine steps. After five frames the wait gives
    // up, the status is then not Succeeded, and ok() tells the benchmark to skip.
    for (int frame = 0; frame < 5 && !started.IsDone(); ++frame) engine_.Step(0.016);
    ok_ = ok_ && started.Status() == catalog::AsyncOperationStatus::Succeeded;
    started.Release();
  }
  ~Content() {
    // Runs while engine_ is still alive, since members are destroyed only after this body, and
    // before the files are removed.
    AssetLoaderManager::Instance().ResetResEnv(false);
    fs::remove_all(root_);
  }
  bool ok() const { return ok_; }

 private:
  fs::path root_;
  engine::Engine engine_;
  bool ok_ = false;
};

void AcquireReleaseLoadedKey(benchmark::State& state) {
  Content content;
  if (!content.ok()) {
    state.SkipWithError("no content");
    return;
  }
  AssetManager& assets = AssetManager::Instance();
  // One reference held throughout keeps the loader live: each pair counts up and down.
  if (assets.LoadAssetSync<engine::Object>(kKey) == nullptr) {
    state.SkipWithError("no asset");
    return;
  }
  engine::Object* received = nullptr;
  // Built once outside the loop, so turning the lambda into a std::function is not part of the
  // measured time.
  const std::function<void(engine::Object*)> callback = [&received](engine::Object* asset) {
    received = asset;
  };
  for (auto _ : state) {
    assets.LoadAssetAsync<engine::Object>(kKey, callback);
    assets.ReleaseAsset(kKey, 1);
  }
  benchmark::DoNotOptimize(received);
}
BENCHMARK(AcquireReleaseLoadedKey);

// The reference for the pair above: one lookup to count up, one to count down, so the value goes
// from 1 to 2 and back in each iteration.
void BareMapLookupPair(benchmark::State& state) {
  std::unordered_map<std::string, unsigned> counts{{kKey, 1}};
  for (auto _ : state) {
    ++counts.find(kKey)->second;
    --counts.find(kKey)->second;
    // Makes the compiler treat memory as observed, so it cannot cancel the increment against the
    // decrement.
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counts);
}
BENCHMARK(BareMapLookupPair);

// Both eviction benchmarks use these same strings, so their hashing and comparing costs match.
std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kPooled; ++i) keys.push_back("bundle/asset_" + std::to_string(i) + ".png");
  return keys;
}

void EvictPooledLoaders(benchmark::State& state) {
  engine::Engine engine;
  AssetLoaderManager& manager = AssetLoaderManager::Instance();
  const std::vector<std::string> keys = Keys();
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& key : keys) {
      // Taking one reference and giving it back leaves the loader unused, which is what puts it in
      // the pool. This refill happens with the timer paused, so only the evictions count.
      manager.RetainAsset(key);
      manager.ReleaseAsset(key, 1);
    }
    state.ResumeTiming();
    for (int i = 0; i < kPooled; ++i) manager.AutoClearOneAsset();
  }
  benchmark::DoNotOptimize(manager.pooledCount());
  state.SetItemsProcessed(state.iterations() * kPooled);
}
BENCHMARK(EvictPooledLoaders)->Unit(benchmark::kMicrosecond);

// The reference for EvictPooledLoaders: new entries go to the front and evictions take the back,
// so the oldest goes first. The map stores list iterators, which stay valid while other elements
// come and go.
void BareMapAndListEviction(benchmark::State& state) {
  const std::vector<std::string> keys = Keys();
  std::list<std::pair<std::string, std::shared_ptr<int>>> order;
  std::unordered_map<std::string, decltype(order)::iterator> index;
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& key : keys) {
      order.emplace_front(key, std::make_shared<int>(0));
      index.emplace(key, order.begin());
    }
    state.ResumeTiming();
    for (int i = 0; i < kPooled; ++i) {
      // The index entry goes first because its key is read from the list element that pop_back
      // destroys.
      index.erase(order.back().first);
      order.pop_back();
    }
  }
  benchmark::DoNotOptimize(index.size());
  state.SetItemsProcessed(state.iterations() * kPooled);
}
BENCHMARK(BareMapAndListEviction)->Unit(benchmark::kMicrosecond);

}  // namespace

// Each pair names the measured benchmark and then its bare reference. The strings repeat the
// function names given to BENCHMARK, so renaming a function means changing it here too.
int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"AcquireReleaseLoadedKey", "BareMapLookupPair"},
                               {"EvictPooledLoaders", "BareMapAndListEviction"}});
}

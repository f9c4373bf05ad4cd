// What a UI object tree costs: creating and disposing a packed component of 500 objects, from
// its description through the toolkit, against making, parenting and destroying 500 engine
// objects with a link component each, directly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "assets/asset_loader_manager.h"
#include "assets/asset_manager.h"
#include "bench/ratio_reporter.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "tools/pack/packer.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/ui_package.h"

namespace {

namespace fs = std::filesystem;
using Mox::Dravel::AssetLoaderManager;
using Mox::Dravel::AssetManager;

constexpr int kObjects = 500;
const std::string kPackage = "Bench";
const std::string kComponent = "Big";

// A UI package of one component with kObjects children (graphs and texts), packed by the real
// packers and added from the real catalogue, for the life of the benchmark.
class Content {
 public:
  Content() : root_(fs::temp_directory_path() / ("ui_bench_" + std::to_string(getpid()))) {
    engine::Debug::SetSink([](engine::LogType, const std::string&) {});
    fs::create_directories(root_ / "ui" / kPackage);
    fs::create_directories(root_ / "persistent");
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < kObjects; ++i) {
      const bool text = i % 2 == 1;
      children.push_back({{"kind", text ? "text" : "graph"},
                          {"name", std::string("n").append(std::to_string(i))},
                          {"x", i % 20 * 10},
                          {"y", i / 20 * 10},
                          {"width", 10},
                          {"height", 10},
                          {"text", text ? "label" : ""}});
    }
    const nlohmann::json description{
        {"components",
         {{{"name", kComponent}, {"width", 200}, {"height", 250}, {"children", children}}}}};
    std::ofstream(root_ / "ui" / kPackage / "package.json") << description.dump();
    engine::Application::SetStreamingAssetsPath((root_ / "shipped").string());
    engine::Application::SetPersistentDataPath((root_ / "persistent").string());
    ok_ = uipack::UIPacker::Pack(root_ / "ui" / kPackage, root_ / "source").ok() &&
          pack::Packer::Pack(root_ / "source", root_ / "shipped").ok();
    auto started = catalog::Catalog::Instance().InitializeAsync(false);
    for (int frame = 0; frame < 5 && !started.IsDone(); ++frame) engine_.Step(0.016);
    ok_ = ok_ && started.Status() == catalog::AsyncOperationStatus::Succeeded;
    started.Release();
    const std::string key = "LOOM/" + kPackage + "/" + kPackage + "_lmk.bytes";
    auto* bytes = AssetManager::Instance().LoadAssetSync<engine::TextAsset>(key);
    ok_ = ok_ && bytes != nullptr && Loomkit::UIPackage::AddPackage(bytes->bytes(), kPackage, {});
  }
  ~Content() {
    Loomkit::UIPackage::RemoveAllPackages();
    AssetLoaderManager::Instance().ResetResEnv(false);
    fs::remove_all(root_);
  }
  bool ok() const { return ok_; }
  engine::Engine& engine() { return engine_; }

 private:
  fs::path root_;
  engine::Engine engine_;
  bool ok_ = false;
};

void CreateAndDisposePackedComponent(benchmark::State& state) {
  Content content;
  if (!content.ok()) {
    state.SkipWithError("no content");
    return;
  }
  for (auto _ : state) {
    std::shared_ptr<Loomkit::GObject> made = Loomkit::UIPackage::CreateObject(kPackage, kComponent);
    if (made == nullptr || made->asCom()->numChildren() != kObjects) {
      state.SkipWithError("not made");
      return;
    }
    made->Dispose();
    // The engine lets go of destroyed objects at the end of a frame.
    content.engine().Step(0);
  }
}
BENCHMARK(CreateAndDisposePackedComponent)->Unit(benchmark::kMicrosecond);

void EngineObjectsWithLinks(benchmark::State& state) {
  engine::Debug::SetSink([](engine::LogType, const std::string&) {});
  engine::Engine engine;
  for (auto _ : state) {
    engine::GameObject* root = engine::GameObject::Create("Big");
    root->AddComponent<Loomkit::DisplayObjectInfo>();
    for (int i = 0; i < kObjects; ++i) {
      engine::GameObject* object =
          engine::GameObject::Create(std::string("n").append(std::to_string(i)));
      object->AddComponent<Loomkit::DisplayObjectInfo>();
      object->transform()->SetParent(root->transform(), false);
      object->transform()->SetLocalPosition({float(i % 20 * 10), -float(i / 20 * 10), 0});
    }
    engine.DestroyImmediate(root);
    engine.Step(0);
  }
}
BENCHMARK(EngineObjectsWithLinks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"CreateAndDisposePackedComponent", "EngineObjectsWithLinks"}});
}

// What a UI object tree costs: creating and disposing a packed component of 500 objects, from
// its description through the toolkit, against making, parenting and destroying 500 engine
// objects with a link component each, directly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assets/asset_loader_manager.h"
#include "assets/asset_manager.h"
#include "bench/allocation_counter.h"
#include "bench/ratio_reporter.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_filter.h"
#include "platform/engine/text_asset.h"
#include "tools/pack/packer.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/sprite_sheets.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/ui_package.h"

namespace {

namespace fs = std::filesystem;
using Mox::Dravel::AssetLoaderManager;
using Mox::Dravel::AssetManager;

constexpr int kObjects = 500;
// The package name serves as the source folder, as both name parts of the asset key and as the
// first argument of CreateObject, so these stay in step through this one constant.
const std::string kPackage = "Bench";
const std::string kComponent = "Big";

// A UI package of one component with kObjects children (graphs and texts), packed by the real
// packers and added from the real catalogue, for the life of the benchmark.
class Content {
 public:
  // Sets up everything outside the timed loops: writes the description, packs it, starts the
  // catalogue and adds the package, each step needing the result of the one before. A failure
  // clears ok_ instead of throwing, and the benchmark checks ok() before it measures. The process
  // id in the folder name keeps two runs at the same time from sharing files.
  Content() : root_(fs::temp_directory_path() / ("ui_bench_" + std::to_string(getpid()))) {
    engine::Debug::SetSink([](engine::LogType, const std::string&) {});
    fs::create_directories(root_ / "ui" / kPackage);
    fs::create_directories(root_ / "persistent");
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < kObjects; ++i) {
      // Odd indexes become texts and even ones graphs, 250 of each. Children fill a grid of 20
      // columns and 25 rows at a pitch of 10, which is the component's 200 by 250: child 45 lies
      // at x 50, y 20.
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
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the packer reads it.
    std::ofstream(root_ / "ui" / kPackage / "package.json") << description.dump();
    engine::Application::SetStreamingAssetsPath((root_ / "shipped").string());
    engine::Application::SetPersistentDataPath((root_ / "persistent").string());
    // The two packers form a chain: the first writes the folder "source", which the second turns
    // into "shipped". When the first fails, the second does not run.
    ok_ = uipack::UIPacker::Pack(root_ / "ui" / kPackage, root_ / "source").ok() &&
          pack::Packer::Pack(root_ / "source", root_ / "shipped").ok();
    auto started = catalog::Catalog::Instance().InitializeAsync(false);
    // Steps the engine at most five times, 16 ms each, while the start is pending. A start still
    // unfinished after that is caught by the status test below.
    for (int frame = 0; frame < 5 && !started.IsDone(); ++frame) engine_.Step(0.016);
    ok_ = ok_ && started.Status() == catalog::AsyncOperationStatus::Succeeded;
    started.Release();
    const std::string key = "LOOM/" + kPackage + "/" + kPackage + "_lmk.bytes";
    auto* bytes = AssetManager::Instance().LoadAssetSync<engine::TextAsset>(key);
    // The package is added only when all earlier stages succeeded and the asset was found, since
    // && stops at the first false.
    ok_ = ok_ && bytes != nullptr && Loomkit::UIPackage::AddPackage(bytes->bytes(), kPackage, {});
  }
  ~Content() {
    // This body runs before any member is destroyed, so engine_ is still alive while the packages
    // and loaders are let go. The folder goes last, after its users.
    Loomkit::UIPackage::RemoveAllPackages();
    AssetLoaderManager::Instance().ResetResEnv(false);
    fs::remove_all(root_);
  }
  bool ok() const { return ok_; }
  engine::Engine& engine() { return engine_; }

 private:
  // Members are built in this order and destroyed in reverse, so the engine exists before the
  // constructor body runs and ends before the path does.
  fs::path root_;
  engine::Engine engine_;
  bool ok_ = false;
};

void CreateAndDisposePackedComponent(benchmark::State& state) {
  Content content;
  // Without this test a failed setup would show up only as a failed creation inside the loop.
  if (!content.ok()) {
    state.SkipWithError("no content");
    return;
  }
  for (auto _ : state) {
    std::shared_ptr<Loomkit::GObject> made = Loomkit::UIPackage::CreateObject(kPackage, kComponent);
    // The count guards the figure: a component with fewer children than described would look
    // cheaper than it is. SkipWithError does not leave the function, so the return has to.
    if (made == nullptr || made->asCom()->numChildren() != kObjects) {
      state.SkipWithError("not made");
      return;
    }
    // Disposal is part of the measured work, and so is the zero-length step after it; without them
    // the objects of one iteration would pile up into the next.
    made->Dispose();
    // The engine lets go of destroyed objects at the end of a frame.
    content.engine().Step(0);
  }
}
BENCHMARK(CreateAndDisposePackedComponent)->Unit(benchmark::kMicrosecond);

void EngineObjectsWithLinks(benchmark::State& state) {
  // The empty sink drops log lines, so printing them does not enter the timing.
  engine::Debug::SetSink([](engine::LogType, const std::string&) {});
  engine::Engine engine;
  for (auto _ : state) {
    engine::GameObject* root = engine::GameObject::Create("Big");
    // The root carries a link component too, so one iteration makes 501 objects and 501 links.
    root->AddComponent<Loomkit::DisplayObjectInfo>();
    for (int i = 0; i < kObjects; ++i) {
      engine::GameObject* object =
          engine::GameObject::Create(std::string("n").append(std::to_string(i)));
      object->AddComponent<Loomkit::DisplayObjectInfo>();
      object->transform()->SetParent(root->transform(), false);
      // Same grid as the packed component, with y negated because the description counts y
      // downwards: object 45 goes to (50, -20, 0).
      object->transform()->SetLocalPosition({float(i % 20 * 10), -float(i / 20 * 10), 0});
    }
    // Only the root is named here; the 500 objects were parented under it.
    engine.DestroyImmediate(root);
    engine.Step(0);
  }
}
BENCHMARK(EngineObjectsWithLinks)->Unit(benchmark::kMicrosecond);

// Both the sheet benchmark and the direct writes use these two counts, so their times compare
// equal amounts of work.
constexpr int kSheets = 1000;
constexpr int kRunFrames = 8;

// One action of eight 16-pixel frames in a 128 x 16 atlas.
std::string SheetAtlas() {
  // The ordered variant keeps the frames in the order they are added. Frame 3, for example, is
  // "hero-run_3.png" with its rectangle at x 48.
  nlohmann::ordered_json frames;
  for (int i = 0; i < kRunFrames; ++i) {
    const nlohmann::json rect = {{"x", i * 16}, {"y", 0}, {"w", 16}, {"h", 16}};
    frames[std::string("hero-run_").append(std::to_string(i)).append(".png")] = {
        {"frame", rect},
        {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", 16}, {"h", 16}}},
        {"sourceSize", {{"w", 16}, {"h", 16}}}};
  }
  return nlohmann::ordered_json{{"frames", frames}, {"meta", {{"size", {{"w", 128}, {"h", 16}}}}}}
      .dump();
}

void ReportAllocations(benchmark::State& state, long before) {
  // Spreads the allocations since `before` over the iterations: 3,000 of them in 1,000 iterations
  // give 3. With no iterations the divisor is 1, which avoids a division by zero.
  state.counters["allocs/step"] =
      benchmark::Counter(double(bench::AllocationCount() - before) /
                         double(state.iterations() ? state.iterations() : 1));
}

// Each step is a little over one frame time, so every step shows a new frame.
void SpriteSheetsUpdateFrame(benchmark::State& state) {
  engine::Debug::SetSink([](engine::LogType, const std::string&) {});
  engine::Engine engine;
  const std::string text = SheetAtlas();
  // One atlas asset serves all the sheets; the text is copied into bytes only once.
  engine::Ref<engine::TextAsset> atlas = engine.CreateObject<engine::TextAsset>(
      "hero", std::vector<std::uint8_t>(text.begin(), text.end()));
  std::vector<SpriteSheets*> sheets;
  for (int i = 0; i < kSheets; ++i) {
    engine::GameObject* object = engine::GameObject::Create("hero");
    object->AddComponent<engine::MeshFilter>();
    auto* sheet = object->AddComponent<SpriteSheets>();
    // The atlas and the mesh filter are in place before Init is called, as Init takes no arguments
    // and has to find them on the component and its object.
    sheet->dataAsset = atlas;
    sheet->Init();
    sheets.push_back(sheet);
  }
  // The first sheet's frame time stands for all, as every sheet is set up alike.
  const float step = sheets.front()->frameTime * 1.001f;
  // Read after the setup, so the objects, components and atlas made above are not charged to the
  // steps.
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    for (SpriteSheets* sheet : sheets) sheet->UpdateFrame(step);
  }
  ReportAllocations(state, before);
}
BENCHMARK(SpriteSheetsUpdateFrame)->Unit(benchmark::kMicrosecond);

// The same four positions and four texture coordinates written straight into 1,000 meshes.
void DirectMeshWrites(benchmark::State& state) {
  engine::Engine engine;
  std::vector<engine::Ref<engine::Mesh>> meshes;
  for (int i = 0; i < kSheets; ++i) {
    engine::Ref<engine::Mesh> mesh = engine.CreateObject<engine::Mesh>();
    // Gives each mesh its four vertices and coordinates beforehand, so the timed loop rewrites
    // data of the same size instead of growing it.
    mesh->SetVertices(std::array<engine::Vector3, 4>{});
    mesh->SetUV(std::array<engine::Vector2, 4>{});
    meshes.push_back(mesh);
  }
  std::array<std::array<engine::Vector3, 4>, kRunFrames> positions{};
  std::array<std::array<engine::Vector2, 4>, kRunFrames> uvs{};
  // Each frame takes one eighth of the atlas width: frame 3 spans u from 0.375 to 0.5. The quad is
  // the same 16 by 16 square in every frame, from -8 to 8 across and -3 to 13 up.
  for (int f = 0; f < kRunFrames; ++f) {
    const float u = f / float(kRunFrames);
    const float w = 1.0f / kRunFrames;
    positions[f] = {{{-8, -3, 0}, {-8, 13, 0}, {8, 13, 0}, {8, -3, 0}}};
    uvs[f] = {{{u, 0}, {u, 1}, {u + w, 1}, {u + w, 0}}};
  }
  int frame = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    // The first step writes frame 1, and frame 7 wraps to 0.
    frame = (frame + 1) % kRunFrames;
    for (const auto& mesh : meshes) {
      mesh->SetVertices(positions[frame]);
      mesh->SetUV(uvs[frame]);
    }
    // Makes the compiler assume that memory is read here, so it cannot drop the mesh writes as
    // unused.
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(DirectMeshWrites)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Each pair names the measured benchmark first and its direct counterpart second. The strings
  // repeat the function names registered above, so renaming a function means changing its string
  // as well.
  return bench::RunWithRatios(argc, argv,
                              {{"CreateAndDisposePackedComponent", "EngineObjectsWithLinks"},
                               {"SpriteSheetsUpdateFrame", "DirectMeshWrites"}});
}

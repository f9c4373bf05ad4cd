/*
 * Checks how assets are found, loaded, cached, unloaded and refused, against a small folder tree
 * in the temporary directory. The fixture writes the files and points the streaming assets path at
 * them before a test body runs, and removes the tree afterwards. Loads read below the tree's
 * resources folder, so a file beside that folder can show that a path does not climb out of it.
 */
#include "platform/engine/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    // The process id keeps test processes that run side by side out of each other's folder.
    shipped =
        std::filesystem::temp_directory_path() / ("resources_test_" + std::to_string(::getpid()));
    // The name inside the JSON differs from the file's own, so a test can tell which of them the
    // loaded object takes.
    Write("resources/prefabs/launcher-layer.prefab",
          R"({"name": "launcher", "children": [{"name": "bar", "position": [1, 2, 3]}]})");
    Write("resources/prefabs/broken.prefab", "{\"children\": 3}");
    Write("resources/notes/readme.txt", "notes");
    Write("resources/Shaders/SVC.shadervariants", "variants");
    Write("outside.txt", "secret");
    Application::SetStreamingAssetsPath(shipped.string());
  }
  ~ResourcesTest() override { std::filesystem::remove_all(shipped); }

  void Write(const std::string& relative, const std::string& text) {
    // Parent folders come first, since ofstream creates none.
    std::filesystem::create_directories((shipped / relative).parent_path());
    std::ofstream(shipped / relative) << text;
  }

  LogCapture log;
  Engine engine;
  std::filesystem::path shipped;
};

TEST_F(ResourcesTest, LoadsByPathWithOrWithoutTheExtensionAndCaches) {
  auto* notes = Resources::Load<TextAsset>("notes/readme");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->text(), "notes");
  auto* layer = Resources::Load<GameObject>("prefabs/launcher-layer");
  ASSERT_NE(layer, nullptr) << "a template is an object tree";
  EXPECT_TRUE(layer->isTemplate());
  // The file name wins over the "launcher" in the JSON.
  EXPECT_EQ(layer->name(), "launcher-layer");
  ASSERT_EQ(layer->transform()->childCount(), 1);
  EXPECT_EQ(layer->transform()->GetChild(0)->localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(Resources::Load("prefabs/launcher-layer"), layer) << "cached";
  EXPECT_EQ(Resources::Load("prefabs/broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "Resources.Load: broken.prefab: object template"));
  ASSERT_NE(Resources::Load<TextAsset>("Shaders/SVC.shadervariants"), nullptr);
  EXPECT_EQ(Resources::Load("prefabs/missing"), nullptr);

  // The Ref notices the object's end, which the raw pointer cannot: notes must not be used after
  // UnloadAsset.
  Ref<Object> held(notes);
  Resources::UnloadAsset(notes);
  EXPECT_FALSE(held);
  EXPECT_NE(Resources::Load("notes/readme"), nullptr) << "loads again after unload";
}

TEST_F(ResourcesTest, PathsThatLeaveTheFolderAreRefused) {
  // The first path names a file that exists, so null there means refusal, not absence. The double
  // slash and the backslash would reach a real prefab if separators were normalized.
  for (const char* path : {"../outside.txt", "/etc/passwd", "prefabs//launcher-layer",
                           "prefabs\\launcher-layer", ""}) {
    EXPECT_EQ(Resources::Load(path), nullptr) << path;
  }
}

TEST_F(ResourcesTest, RegisteredLoadersDecideWhatAnExtensionBecomes) {
  std::vector<std::string> files;
  // The loader holds a reference to files, so it must not run once this test's locals are gone.
  Resources::RegisterLoader(".prefab", [&](const std::filesystem::path& file) -> Object* {
    files.push_back(file.filename().string());
    return GameObject::CreateTemplate(file.stem().string());
  });
  auto* made = Resources::Load<GameObject>("prefabs/launcher-layer");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isTemplate());
  EXPECT_EQ(made->transform()->childCount(), 0) << "the host's loader, not the template";
  EXPECT_EQ(files, std::vector<std::string>{"launcher-layer.prefab"});
  // Reset has to forget the cached object too, or the childless one would come back.
  Resources::Reset();
  EXPECT_EQ(Resources::Load<GameObject>("prefabs/launcher-layer")->transform()->childCount(), 1)
      << "Reset brings the default loaders back";
}

TEST_F(ResourcesTest, UnloadUnusedAssetsIsCountedAndCompletesNextFrame) {
  auto operation = Resources::UnloadUnusedAssets();
  EXPECT_FALSE(operation->IsDone());
  engine.Step(0.01);
  EXPECT_TRUE(operation->IsDone());
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::unloadUnusedAssetsCount(), 2);

  int collected = 0;
  // The hook hears the first collection but not the second, while collectCount counts both: 1 and
  // 2.
  int hook = GC::AddCollectHook([&] { ++collected; });
  GC::Collect();
  GC::RemoveCollectHook(hook);
  GC::Collect();
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(GC::collectCount(), 2);
}

}  // namespace
}  // namespace engine

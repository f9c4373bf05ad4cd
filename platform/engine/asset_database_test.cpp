/*
 * Runs the asset database against real files in a temporary project: one file inside the asset
 * folder and one just outside it. The table varies path and platform together and expects either
 * the file's text or no asset. A second test covers the script folder and what remains after a
 * reset.
 */
#include "platform/engine/asset_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/text_asset.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A project whose asset folder has one file, with another file just outside it.
class AssetDatabaseTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running at the same time apart.
  AssetDatabaseTest()
      : root(fs::temp_directory_path() / ("asset_database_" + std::to_string(::getpid()))) {
    fs::create_directories(root / "Assets" / "Battle");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a test reads it.
    std::ofstream(root / "Assets" / "Battle" / "skill.bytes") << "inside";
    std::ofstream(root / "outside.bytes") << "outside";
    AssetDatabase::SetProjectFolder((root / "Assets").generic_string());
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
  }
  ~AssetDatabaseTest() override {
    // Folder and platform are process-wide and would otherwise carry over into later tests.
    AssetDatabase::Reset();
    Application::Reset();
    fs::remove_all(root);
  }

  fs::path root;
  // Loading creates its asset through the current engine, so one has to exist during each test.
  Engine engine;
};

TEST_F(AssetDatabaseTest, ReadsProjectTextAssetsOnlyInTheEditorAndOnlyBelowTheAssetFolder) {
  // outside.bytes does exist, so the rows with ".." can fail just because of their path, not for
  // want of a file. "Battle" exists too, but is a folder.
  const struct {
    const char* path;
    RuntimePlatform platform;
    const char* text;  // none when null
  } cases[] = {
      {"Battle/skill.bytes", RuntimePlatform::WindowsEditor, "inside"},
      {"Battle/skill.bytes", RuntimePlatform::OSXEditor, "inside"},
      {"Battle/skill.bytes", RuntimePlatform::Android, nullptr},
      {"Battle/skill.bytes", RuntimePlatform::WindowsPlayer, nullptr},
      {"../outside.bytes", RuntimePlatform::WindowsEditor, nullptr},
      {"Battle/../../outside.bytes", RuntimePlatform::WindowsEditor, nullptr},
      {"Battle\\skill.bytes", RuntimePlatform::WindowsEditor, nullptr},
      {"Battle/missing.bytes", RuntimePlatform::WindowsEditor, nullptr},
      {"Battle", RuntimePlatform::WindowsEditor, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Application::SetPlatform(c.platform);
    const TextAsset* asset = AssetDatabase::LoadTextAsset(c.path);
    if (c.text == nullptr) {
      EXPECT_EQ(asset, nullptr);
    } else {
      ASSERT_NE(asset, nullptr);
      EXPECT_EQ(asset->text(), c.text);
      // The name has lost both the folder and the extension.
      EXPECT_EQ(asset->name(), "skill");
    }
  }
  // An absolute path to a file of the project is no relative path either.
  Application::SetPlatform(RuntimePlatform::WindowsEditor);
  EXPECT_EQ(AssetDatabase::LoadTextAsset((root / "Assets/Battle/skill.bytes").string()), nullptr);
}

TEST_F(AssetDatabaseTest, TheScriptFolderLiesBesideTheAssetFolder) {
  EXPECT_EQ(AssetDatabase::scriptFolder(), (root / "Scripts").generic_string());
  // The project folder is still set here, so the empty answer comes from the platform alone.
  Application::SetPlatform(RuntimePlatform::Android);
  EXPECT_EQ(AssetDatabase::scriptFolder(), "");
  Application::SetPlatform(RuntimePlatform::WindowsEditor);
  // The reverse case: the platform is an editor again and the folder is gone.
  AssetDatabase::Reset();
  EXPECT_EQ(AssetDatabase::scriptFolder(), "");
  EXPECT_EQ(AssetDatabase::LoadTextAsset("Battle/skill.bytes"), nullptr);
}

}  // namespace
}  // namespace engine

/*
 * Gives tests of the asset classes real packed content to load. A test writes source files, calls
 * PackAndStart, requests assets, advances frames with Step and then reads reference counts and
 * loader states. The catalogue, loader manager, storage and application paths are process-wide, so
 * the fixture sets or resets them on the way in and again on the way out.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/asset_loader_manager.h"
#include "core/local_storage.h"
#include "core/platform_interface.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/shader.h"
#include "platform/engine/texture.h"
#include "tools/pack/packer.h"

namespace Mox::Dravel {

// Reaches what the pool's marks need in tests: a loader of a given size before its first load,
// so that the real load path counts it.
class AssetLoaderTestPeer {
 public:
  // Only the recorded size changes and no memory is taken, so size limits can be reached with tiny
  // files.
  static void PresetSize(const std::string& key, std::uint32_t size) {
    AssetLoaderManager::Instance().GetLoader(key)->_size = size;
  }
};

// Content packed with the real packer into a temporary app package and a started process-wide
// catalogue; the loader manager is emptied before and after each test.
class AssetContentTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t MiB = 1024 * 1024;

  AssetContentTest() {
    // One counter serves all fixtures derived from this class, so each test gets its own folder:
    // process 42 uses asset_content_42_0, then asset_content_42_1.
    static std::atomic<int> counter{0};
    root = std::filesystem::temp_directory_path() /
           ("asset_content_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(root / "persistent");
    engine::Application::SetStreamingAssetsPath((root / "shipped").string());
    engine::Application::SetPersistentDataPath((root / "persistent").string());
    catalog::Catalog::ResetInstance();
    PlatformInterface::ResetForTests();
    LocalStorage::ResetForTests();
    ResetManager();
  }

  ~AssetContentTest() override {
    // Loaders are dropped first, while the catalogue they loaded through and the engine member
    // still exist.
    ResetManager();
    catalog::Catalog::ResetInstance();
    LocalStorage::ResetForTests();
    PlatformInterface::ResetForTests();
    engine::Application::Reset();
    engine::Shader::Reset();
    engine::Resources::Reset();
    std::filesystem::remove_all(root);
  }

  static void ResetManager() {
    AssetLoaderManager::Instance().ResetResEnv(false);
    AssetLoaderManager::Instance().Initialize(false);
  }

  // The key doubles as the path below the source folder, so its parent folders are created as
  // needed.
  void Write(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    const auto file = root / "source" / key;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void Write(const std::string& key, const std::string& text) {
    Write(key, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  void WritePng(const std::string& key, int width, int height) {
    // Encoding a real texture gives a file that decodes to the requested width and height.
    Write(key, engine.CreateObject<engine::Texture2D>("png", width, height)->EncodeToPNG());
  }

  // Packs what was written and starts the catalogue on it.
  void PackAndStart(pack::PackOptions options = {}) {
    pack::Packer::Result packed = pack::Packer::Pack(root / "source", root / "shipped", options);
    // A fatal check leaves only this function; the calling test or SetUp goes on after it.
    ASSERT_TRUE(packed.ok()) << packed.error;
    auto started = catalog::Catalog::Instance().InitializeAsync(false);
    // At most five frames are stepped; a start that has not ended by then fails the status check
    // below instead of hanging.
    for (int frame = 0; frame < 5 && !started.IsDone(); ++frame) Step();
    ASSERT_EQ(started.Status(), catalog::AsyncOperationStatus::Succeeded)
        << started.OperationException();
    started.Release();
  }

  void Step(int frames = 1) {
    // One step is a thirtieth of a second, so Step(10) advances about a third of a second.
    for (int i = 0; i < frames; ++i) engine.Step(1.0 / 30);
  }

  static AssetLoaderManager& Manager() { return AssetLoaderManager::Instance(); }
  static std::uint32_t Refs(const std::string& key) {
    // A key without a loader reads as 0, so a result of 0 does not tell whether a loader exists.
    const AssetLoader* loader = Manager().FindLoader(key);
    return loader != nullptr ? loader->RefCount() : 0;
  }
  static AssetLoaderStatus Status(const std::string& key) {
    const AssetLoader* loader = Manager().FindLoader(key);
    return loader != nullptr ? loader->loaderStatus() : AssetLoaderStatus::NONE;
  }

  // Declared before the engine so that log lines from the engine's construction and destruction
  // fall within the capture's life.
  engine::LogCapture log;
  engine::Engine engine;
  std::filesystem::path root;
};

}  // namespace Mox::Dravel

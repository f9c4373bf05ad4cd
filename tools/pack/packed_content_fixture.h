/*
 * Gives tests a small content folder, packs it on request and brings up a catalogue. The
 * constructor writes the source files and points the engine at the folders but packs nothing, so a
 * test can still change files or options. PackOrFail then packs what is there at that moment, and
 * Start initialises the catalogue by stepping the engine's frames.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/shader.h"
#include "platform/engine/texture.h"
#include "tools/pack/packer.h"

namespace pack::testing {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<std::uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A temporary content folder of every asset kind, the app package packed from it and a
// persistent folder; the engine's folders point at them while the fixture lives. "ui/login" is
// split into its own bundle ("aa/Android/ui_assets_ui/login.bundle").
class PackedContentTest : public ::testing::Test {
 protected:
  PackedContentTest() {
    // The process id keeps test programs that run at the same time apart, and the counter does so
    // for the fixtures within one process, since each test builds its own.
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("packed_content_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    source = root / "source";
    shipped = root / "shipped";
    persistent = root / "persistent";
    fs::create_directories(persistent);
    options.splitFolders = {"ui"};
    options.labels = {{"login", "ui/login/"}};
    WriteSource("main.lua", Bytes("print('main')"));
    WriteSource("bytes/cfg/item.bytes", {0, 1, 2, 250, 251, 0});
    WriteSource("ui/login/bg.png", Png());
    WriteSource("ui/login/panel.prefab",
                Bytes(R"({"name": "panel", "children": [{"name": "title"}]})"));
    WriteSource("ui/login/panel.mat", Bytes(R"({"shader": "Custom/UI",
        "mainTexture": "ui/login/bg.png", "floats": {"_Alpha": 0.5}, "keywords": ["_GRAY"]})"));
    WriteSource("shaders/ui.shader", Bytes("Custom/UI\n"));
    WriteSource("VX/seq/intro.playable", Bytes(R"({"tracks": []})"));
    WriteSource("audio/hit.ogg", {'O', 'g', 'g', 'S', 9, 9});
    // Lies under "package/", so it is copied to shipped as a plain file and gets no key; the eight
    // files above are the assets.
    WriteSource("package/cvdk_config.json", Bytes(R"({"channel": "test"})"));
    engine::Application::SetStreamingAssetsPath(shipped.string());
    engine::Application::SetPersistentDataPath(persistent.string());
  }

  // Runs before the members are destroyed, so engine and catalog still exist here. The folder
  // settings outlive the fixture unless reset, and the next test would find them pointing at
  // removed folders.
  ~PackedContentTest() override {
    engine::Application::Reset();
    engine::Shader::Reset();
    fs::remove_all(root);
  }

  // A 4 x 2 image.
  std::vector<std::uint8_t> Png() {
    // Four bytes for each of the 8 pixels, 32 in all, each 128.
    engine::DecodedImage image{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 128), {}};
    return engine.CreateObject<engine::Texture2D>("png", std::move(image))->EncodeToPNG();
  }

  void WriteSource(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    WriteFile(source / key, bytes);
  }

  // A failed ASSERT returns from this helper only: the test is marked as failed, but its body goes
  // on unless it checks for a fatal failure. The same holds for Start.
  void PackOrFail() {
    Packer::Result packed = Packer::Pack(source, shipped, options);
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  // The id includes the platform, as in "Android/ui_assets_ui/login.bundle".
  fs::path Bundle(const std::string& id) const { return shipped / "aa" / id; }

  // Steps frames until the operation is done, at most a few.
  template <class T>
  void StepUntilDone(const catalog::AsyncOperationHandle<T>& handle) {
    // Gives up quietly after five steps of 1/30 second; the caller has to check the status, as
    // Start does.
    for (int frame = 0; frame < 5 && !handle.IsDone(); ++frame) engine.Step(1.0 / 30);
  }

  // A started catalogue, or a test failure.
  void Start() {
    auto started = catalog.InitializeAsync(false);
    StepUntilDone(started);
    ASSERT_EQ(started.Status(), catalog::AsyncOperationStatus::Succeeded)
        << started.OperationException();
    // Released only after the status and the exception have been read through the handle.
    started.Release();
  }

  // Members are destroyed in reverse order: catalog goes before engine, and log is there from
  // before engine is built until after it is gone.
  engine::LogCapture log;
  engine::Engine engine;
  catalog::Catalog catalog;
  PackOptions options;
  fs::path root, source, shipped, persistent;
};

}  // namespace pack::testing

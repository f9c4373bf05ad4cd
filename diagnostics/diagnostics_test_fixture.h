/*
 * Gives diagnostics tests an engine, a captured log and a private folder on disk. The constructor
 * empties the folder, points the engine's paths at it and resets the static state of the platform
 * and storage classes; the destructor resets them again and deletes the folder. Tests then place
 * files with Put, run frames with StepUntil and read results back with Text.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "core/local_storage.h"
#include "core/platform_interface.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

// A running engine over a fresh persistent data folder (Android: the write path is its "data"
// folder), with the engine log captured.
class DiagnosticsTest : public ::testing::Test {
 protected:
  // The engine is a member, so it already exists when this body sets the paths. A derived fixture
  // can pass a relative path to put the persistent folder deeper below root.
  explicit DiagnosticsTest(const std::filesystem::path& persistentBelowRoot = {}) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together give each test its own folder under the working directory.
    root = std::filesystem::absolute(std::string(test->test_suite_name()) + "_" + test->name());
    // Clears what an aborted earlier run may have left behind.
    std::filesystem::remove_all(root);
    persistent = persistentBelowRoot.empty() ? root : root / persistentBelowRoot;
    std::filesystem::create_directories(persistent);
    engine::Application::SetPersistentDataPath(persistent.string());
    engine::Application::SetDataPath((root / "app").string());
    engine::Application::SetStreamingAssetsPath((root / "app").string());
    PlatformInterface::ResetForTests();
    LocalStorage::ResetForTests();
  }
  ~DiagnosticsTest() override {
    LocalStorage::ResetForTests();
    PlatformInterface::ResetForTests();
    std::filesystem::remove_all(root);
  }

  // Steps frames of dt until the condition holds; false after the deadline.
  bool StepUntil(const std::function<bool()>& done, double dt = 0) {
    // The limit is real time, not frame time, so it also holds with the default dt of 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      // One frame runs before the first check, even when the condition already holds.
      engine.Step(dt);
      if (done()) return true;
      // Gives background threads a turn between frames.
      std::this_thread::yield();
    }
    return false;
  }

  std::filesystem::path writePath() const { return persistent / "data"; }
  static void Put(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the content can be read straight
    // after.
    std::ofstream(path, std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty text.
  static std::string Text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  engine::LogCapture log;
  engine::Engine engine;
  std::filesystem::path root;
  std::filesystem::path persistent;
};

}  // namespace Mox::Dravel

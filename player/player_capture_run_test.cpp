/*
 * Runs the player binary as a child process on a package holding one script, and judges it by its
 * exit code and output alone. The test writes the script to disk, packs it, starts the player on
 * the result and then looks for the script's log lines in order. The script moves one step per
 * update and quits by itself, so the frame limit is only a backstop.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/process.h"
#include "tools/pack/packer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Arms the capture at start, reads the texture the pass made in the next frame, and the
// colour-space keywords at the level the player started at, then again after switching it.
constexpr const char* kMain = R"(
local M = host.Mox.Dravel.PostProcessManager
local Shader = host.engine.Shader
local log = host.engine.Debug.Log
local quality = host.Mox.Dravel["Singleton<QualityManager>"].Instance
local step = 0
local function keywords()
  local on = {}
  for _, k in ipairs({"_GAMMA_TO_LINEAR_CONVERSION", "_LINEAR_TO_GAMMA_CONVERSION", "LOWEND",
                      "HIGH"}) do
    if Shader.IsKeywordEnabled(k) then on[#on + 1] = k end
  end
  return table.concat(on, " ")
end
function start(entry)
  M.StartCaptureFrame()
  log("capture: armed " .. tostring(M.captureFrame) .. ", texture " .. tostring(M.texture))
end
-- The capture happens in the frame that runs start, after its update, if any.
function update()
  if step == 0 and M.texture ~= nil then
    step = 1
    local texture = M.texture
    log("capture: " .. texture.width .. " x " .. texture.height .. ", armed " ..
        tostring(M.captureFrame) .. ", wrapper " .. M.nTexture.width .. " x " .. M.nTexture.height)
    log("capture: level " .. quality:GetLevel() .. ": " .. keywords())
    quality:UpdateDevicePerformanceLevel()
  elseif step == 1 then
    step = 2
    log("capture: level " .. quality:GetLevel() .. ": " .. keywords())
    host.engine.Application.Quit()
  end
end
function lateUpdate() end
function onPause(paused) end
function onQuit() end
function onDestroy() end
)";

TEST(PlayerCaptureRun, AScriptCapturesAFrameAndReadsTheKeywordsAtBothLevels) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  const fs::path folder =
      fs::temp_directory_path() / ("player_capture_" + std::to_string(::getpid()));
  fs::create_directories(folder / "content");
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before the packer reads it.
  std::ofstream(folder / "content" / "main.lua") << kMain;
  const pack::Packer::Result packed = pack::Packer::Pack(folder / "content", folder / "shipped");
  ASSERT_TRUE(packed.ok()) << packed.error;

  // Level 0 makes the first keyword line read LOWEND; the script's own
  // UpdateDevicePerformanceLevel call then leads to the line for level 2.
  const engine::ProcessResult run = engine::ProcessStart(
      DRAVEL_PLAYER_BIN,
      {"--data", (folder / "shipped").string(), "--persistent", (folder / "persistent").string(),
       "--fps", "0", "--frames", "300", "--device-level", "0"});
  // Removed before the checks on the run, because a failed ASSERT returns at once. What they need
  // is already held in run.
  fs::remove_all(folder);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const char* ordered[] = {
      "capture: armed true, texture nil", "capture: 1280 x 720, armed false, wrapper 1280 x 720",
      "capture: level 0: LOWEND",         "capture: level 2: _GAMMA_TO_LINEAR_CONVERSION HIGH",
      "(the application quit)",
  };
  std::size_t at = 0;
  // Each search begins where the last one matched, so a line that is present but too early counts
  // as missing.
  for (const char* line : ordered) {
    const std::size_t found = run.output.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n"
                                        << run.output;
    at = found;
  }
}

}  // namespace
}  // namespace player

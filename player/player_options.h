#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/application.h"

namespace player {

// The command line of dravel-player.
struct PlayerOptions {
  std::string data;        // the app package folder (shipped data)
  std::string persistent;  // the persistent data folder
  std::optional<long> frames;
  std::optional<double> maxSeconds;
  double fps = 30;  // 0: unpaced
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  // The native platform layer's answers; the built-in defaults when none.
  std::optional<std::string> native;
  // PEM files whose certificates join the trust store as installed authorities.
  std::vector<std::string> trustAuthorities;
  // The device level QualityManager starts at (0 low, 1 mid, 2 high), standing in for a device
  // that reports another level; the runtime's own is high.
  std::optional<int> deviceLevel;
};

struct ParsedOptions {
  std::optional<PlayerOptions> options;
  std::string error;  // set when options is empty
};

ParsedOptions ParsePlayerOptions(const std::vector<std::string>& arguments);
const char* PlayerUsage();

}  // namespace player

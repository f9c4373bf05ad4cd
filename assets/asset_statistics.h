#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Mox::Dravel {

// What the resource statistics record of one asset key or bundle: requests, loads and unloads
// with their time stamps (ms since 1970) and running averages. A plain record; single-thread use.
struct AssetStatistics {
  std::string assetKey;
  int callTimes = 0;
  int loadTimes = 0;
  int unloadTimes = 0;
  int avgLoadTime = 0;
  std::vector<std::int64_t> callTimeStampList;
  std::vector<std::int64_t> loadTimeStampList;
  std::vector<std::int64_t> loadFinishTimeStampList;
  std::vector<std::int64_t> unloadTimeStampList;
  std::int64_t firstCallTimeStamp = 0;
  std::int64_t lastLoadTimeStamp = 0;
  std::int64_t lastUnloadTimeStamp = 0;
  double avgLiveTime = 0;
};

// One sample of a per-second series: its time stamp and value.
struct SingleStatistics {
  std::int64_t timeStamp = 0;
  float value = 0;
};

void to_json(nlohmann::ordered_json& json, const AssetStatistics& record);
void from_json(const nlohmann::ordered_json& json, AssetStatistics& record);
void to_json(nlohmann::ordered_json& json, const SingleStatistics& sample);
void from_json(const nlohmann::ordered_json& json, SingleStatistics& sample);

}  // namespace Mox::Dravel

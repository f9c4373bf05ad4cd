#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "assets/asset_statistics.h"
#include "core/singleton.h"

namespace Mox::Dravel {

// Records per asset key and per bundle when assets were requested, loaded and unloaded, samples
// the frame rate, and exports or imports it all as one text of JSON sections. Nothing in the
// system calls it; it is offered to host code for profiling. Main thread only.
class ResStatisticsManager : public Singleton<ResStatisticsManager> {
 public:
  static constexpr std::string_view kTypeName = "ResStatisticsManager";
  static constexpr const char* gapString = "ResStatisticsManager_Json_Gap";
  // Seconds since 1970-01-01 UTC, fractions included.
  using Clock = std::function<double()>;

  // ms since 1970 at whole-second resolution, the seconds rounded half to even.
  std::int64_t GetTimeStamp() const;
  // Replaces the system clock (a null clock restores it).
  void SetClock(Clock clock) { _clock = std::move(clock); }

  AssetStatistics& GetAssetStatistics(const std::string& key) {
    return Get(_assetStatisticsDict, key);
  }
  AssetStatistics& GetABStatistics(const std::string& key) { return Get(_abStatisticsDict, key); }
  void CallAsset(const std::string& key);
  void LoadAsset(const std::string& key) { RecordLoad(GetAssetStatistics(key)); }
  void LoadFinishAsset(const std::string& key);
  void UnloadAsset(const std::string& key) { RecordUnload(GetAssetStatistics(key)); }
  // type 0 a bundle load, 1 its unload, under the bundle's name without its hash suffix.
  void ABLoaded(int type, const std::string& path);
  static std::string BundleName(const std::string& path);
  // One frame-rate sample; called once per frame by whoever owns the recording.
  void SampleStep();
  void Clear();
  std::string GetJson();
  void CopyJson();
  // Throws std::invalid_argument when a key repeats inside a section.
  void ReadFromJson(const std::string& json);

  bool isEnable() const { return _isEnable; }
  const std::map<std::string, AssetStatistics>& assetStatisticsDict() const {
    return _assetStatisticsDict;
  }
  const std::map<std::string, AssetStatistics>& abStatisticsDict() const {
    return _abStatisticsDict;
  }
  const std::map<std::int64_t, float>& fpsDict() const { return _fpsDict; }
  const std::map<std::int64_t, float>& lupDict() const { return _lupDict; }
  std::int64_t startTimeStamp() const { return _startTimeStamp; }
  std::int64_t endTimeStamp() const { return _endTimeStamp; }

  int frameCount = 0;
  float lastUpdateShowTime = 0;
  float updateShowDeltaTime = 0.05f;

 private:
  friend class Singleton<ResStatisticsManager>;
  ResStatisticsManager() = default;

  static AssetStatistics& Get(std::map<std::string, AssetStatistics>& table,
                              const std::string& key);
  void RecordLoad(AssetStatistics& record);
  void RecordUnload(AssetStatistics& record);

  bool _isEnable = false;
  std::map<std::string, AssetStatistics> _assetStatisticsDict;
  std::map<std::string, AssetStatistics> _abStatisticsDict;
  std::map<std::int64_t, float> _fpsDict;
  std::map<std::int64_t, float> _lupDict;
  std::int64_t _startTimeStamp = 0;
  std::int64_t _endTimeStamp = 0;
  std::int64_t _curTimestamp = 0;
  bool _sampled = false;
  Clock _clock;
};

}  // namespace Mox::Dravel

/*
 * Keeps one record per asset key and per bundle name, plus frame-rate samples by time stamp, and
 * turns the whole state into text and back. Events find or create their record through Get, stamp
 * it with GetTimeStamp and update its counters, stamp lists and running averages. SampleStep fills
 * the frame-rate series separately, once per frame. GetJson writes six sections joined by
 * gapString, and ReadFromJson relies on the same order, so the two must change together. A start
 * or end stamp of 0 means that it has not been set yet.
 */
#include "assets/res_statistics_manager.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/serialization.h"
#include "platform/engine/clipboard.h"
#include "platform/engine/time.h"

namespace Mox::Dravel {

namespace {

constexpr const char* kRepeatedKey = "An item with the same key has already been added.";

template <class T>
std::string Pretty(std::vector<T> list) {
  return nlohmann::ordered_json(Serialization<T>(std::move(list))).dump(4);
}

// The map iterates in key order, so the samples come out with ascending time stamps.
std::vector<SingleStatistics> Samples(const std::map<std::int64_t, float>& series) {
  std::vector<SingleStatistics> samples;
  for (const auto& [timeStamp, value] : series) samples.push_back({timeStamp, value});
  return samples;
}

template <class T>
std::vector<T> ReadList(const std::string& section) {
  // The JSON parser throws on empty input, so a blank section is answered with an empty list
  // before it gets there. Other malformed text still throws from parse.
  if (section.find_first_not_of(" \t\r\n") == std::string::npos) return {};
  return nlohmann::ordered_json::parse(section).get<Serialization<T>>().target;
}

void ReadRecords(const std::string& section, std::map<std::string, AssetStatistics>& table) {
  for (AssetStatistics& record : ReadList<AssetStatistics>(section)) {
    // Copied out first because the same emplace call moves the record, which would leave its
    // assetKey unusable as the key.
    std::string key = record.assetKey;
    if (!table.emplace(std::move(key), std::move(record)).second) {
      throw std::invalid_argument(kRepeatedKey);
    }
  }
}

void ReadSamples(const std::string& section, std::map<std::int64_t, float>& series) {
  for (const SingleStatistics& sample : ReadList<SingleStatistics>(section)) {
    if (!series.emplace(sample.timeStamp, sample.value).second) {
      throw std::invalid_argument(kRepeatedKey);
    }
  }
}

// Accepts a section only if the number reaches its very end: "12" gives 12, while "12x" stops
// after two characters and gives 0. Text without a number and values out of range make stoll
// throw, which also ends as 0, the unset stamp.
std::int64_t ReadNumber(const std::string& section) {
  try {
    std::size_t used = 0;
    const std::int64_t value = std::stoll(section, &used);
    return used == section.size() ? value : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::int64_t ResStatisticsManager::GetTimeStamp() const {
  double seconds = 0;
  if (_clock) {
    seconds = _clock();
  } else {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seconds = std::chrono::duration<double>(now).count();
  }
  // nearbyint rounds in the default mode: to nearest, halves to even.
  return static_cast<std::int64_t>(std::nearbyint(seconds)) * 1000;
}

// Creates the record on first request and writes the key into it, since the export lists records
// without their map keys. std::map nodes do not move, so the reference outlives later insertions,
// but not Clear.
AssetStatistics& ResStatisticsManager::Get(std::map<std::string, AssetStatistics>& table,
                                           const std::string& key) {
  auto [found, added] = table.try_emplace(key);
  if (added) found->second.assetKey = key;
  return found->second;
}

void ResStatisticsManager::CallAsset(const std::string& key) {
  AssetStatistics& record = GetAssetStatistics(key);
  const std::int64_t now = GetTimeStamp();
  if (record.callTimes == 0) record.firstCallTimeStamp = now;
  ++record.callTimes;
  record.callTimeStampList.push_back(now);
  // Only the first call after a Clear sets the start of the recording; loads and unloads leave it
  // alone.
  if (_startTimeStamp == 0) _startTimeStamp = now;
}

void ResStatisticsManager::RecordLoad(AssetStatistics& record) {
  record.lastLoadTimeStamp = GetTimeStamp();
  ++record.loadTimes;
  record.loadTimeStampList.push_back(record.lastLoadTimeStamp);
}

// Pairs the nth finish with the nth load by list position, so overlapping loads of one key are
// matched in starting order. A finish with no matching load is stamped but not averaged. The
// average weighs the newest duration by half: 2000 ms followed by 4000 ms gives 3000, in integer
// division. An average of 0 counts as none, so the next duration replaces it whole.
void ResStatisticsManager::LoadFinishAsset(const std::string& key) {
  AssetStatistics& record = GetAssetStatistics(key);
  record.loadFinishTimeStampList.push_back(GetTimeStamp());
  const std::size_t index = record.loadFinishTimeStampList.size() - 1;
  if (index >= record.loadTimeStampList.size()) return;
  const int duration = int(record.loadFinishTimeStampList[index] - record.loadTimeStampList[index]);
  record.avgLoadTime = record.avgLoadTime == 0 ? duration : (record.avgLoadTime + duration) / 2;
}

void ResStatisticsManager::RecordUnload(AssetStatistics& record) {
  const std::int64_t now = GetTimeStamp();
  record.lastUnloadTimeStamp = now;
  ++record.unloadTimes;
  record.unloadTimeStampList.push_back(now);
  // Measured from the latest load, so RecordLoad has to come first. The old average enters with
  // half the weight even the first time: from 0, a life of 14000 ms gives 7000.
  record.avgLiveTime = (record.avgLiveTime + double(now - record.lastLoadTimeStamp)) * 0.5;
}

std::string ResStatisticsManager::BundleName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('\\') + 1);
  if (const std::size_t suffix = name.find(".bundle"); suffix != std::string::npos) {
    name.erase(suffix, std::string(".bundle").size());
  }
  const std::size_t last = name.find_last_of('_');
  if (last == std::string::npos) return name;
  // The last part with its "_" in front.
  const std::string hash = name.substr(last);
  // Removes every occurrence, not just the last: "a_1_b_1" becomes "a_b". The hash holds at least
  // its "_", so each pass shortens the name and the loop ends.
  for (std::size_t at = name.find(hash); at != std::string::npos; at = name.find(hash)) {
    name.erase(at, hash.size());
  }
  return name;
}

void ResStatisticsManager::ABLoaded(int type, const std::string& path) {
  // Fetched before the type is looked at, so an unknown type still leaves an empty record under
  // the name.
  AssetStatistics& record = GetABStatistics(BundleName(path));
  if (type == 0) {
    RecordLoad(record);
  } else if (type == 1) {
    RecordUnload(record);
  }
}

void ResStatisticsManager::SampleStep() {
  const std::int64_t now = GetTimeStamp();
  // No recorder of the scripts' update time is attached in this system: no update-time sample.
  ++frameCount;
  const float realtime = static_cast<float>(engine::Time::realtimeSinceStartup());
  // The first call only starts the window: elapsed is then 0 and no sample is taken.
  if (!_sampled) {
    lastUpdateShowTime = realtime;
    _sampled = true;
  }
  const float elapsed = realtime - lastUpdateShowTime;
  // The second test keeps the division below from a zero divisor when updateShowDeltaTime is set
  // to 0. Example: three calls within 0.06 s of the last sample give 3 / 0.06 = 50 fps.
  if (elapsed >= updateShowDeltaTime && elapsed > 0) {
    const float fps = float(frameCount) / elapsed;
    frameCount = 0;
    lastUpdateShowTime = realtime;
    auto [found, added] = _fpsDict.try_emplace(now, fps);
    // Stamps have whole-second resolution while windows are much shorter, so several samples share
    // a key and are folded together: 60 then 50 gives 55, and a following 40 gives 47.5.
    if (!added) found->second = (fps + found->second) * 0.5f;
  }
  _curTimestamp = now;
}

// The clock and the running frame-rate window are kept, so sampling carries on across a Clear.
void ResStatisticsManager::Clear() {
  _assetStatisticsDict.clear();
  _abStatisticsDict.clear();
  _fpsDict.clear();
  _lupDict.clear();
  _startTimeStamp = 0;
  _endTimeStamp = 0;
}

std::string ResStatisticsManager::GetJson() {
  std::vector<AssetStatistics> assets;
  for (const auto& [key, record] : _assetStatisticsDict) assets.push_back(record);
  std::vector<AssetStatistics> bundles;
  for (const auto& [key, record] : _abStatisticsDict) bundles.push_back(record);
  // The first export fixes the end stamp; later exports repeat it until Clear or ReadFromJson
  // replaces it.
  if (_endTimeStamp == 0) _endTimeStamp = GetTimeStamp();
  const std::string gap = gapString;
  return Pretty(std::move(assets)) + gap + Pretty(std::move(bundles)) + gap +
         Pretty(Samples(_lupDict)) + gap + Pretty(Samples(_fpsDict)) + gap +
         std::to_string(_startTimeStamp) + gap + std::to_string(_endTimeStamp);
}

void ResStatisticsManager::CopyJson() {
  engine::Clipboard::SetSystemCopyBuffer(GetJson());
}

// Replaces the current state and does not merge. Since Clear runs first, an exception from a later
// section leaves the old data gone and the sections read before it in place.
void ResStatisticsManager::ReadFromJson(const std::string& json) {
  Clear();
  std::vector<std::string> sections;
  const std::string gap = gapString;
  std::size_t from = 0;
  for (std::size_t at = json.find(gap); at != std::string::npos; at = json.find(gap, from)) {
    sections.push_back(json.substr(from, at - from));
    from = at + gap.size();
  }
  sections.push_back(json.substr(from));
  // Missing sections are padded with empty text, which reads as an empty list or 0, so the six
  // indexes below always exist. Extra sections are ignored.
  sections.resize(std::max<std::size_t>(sections.size(), 6));
  ReadRecords(sections[0], _assetStatisticsDict);
  ReadRecords(sections[1], _abStatisticsDict);
  ReadSamples(sections[2], _lupDict);
  ReadSamples(sections[3], _fpsDict);
  _startTimeStamp = ReadNumber(sections[4]);
  _endTimeStamp = ReadNumber(sections[5]);
}

}  // namespace Mox::Dravel

/*
 * Converts the statistics records to and from ordered JSON through the to_json and from_json
 * functions that nlohmann::json finds by argument-dependent lookup. Writing emits every field;
 * reading takes a default for a key that is absent, so partial objects load. The key strings of
 * each pair must stay equal, or a field would silently come back as its default.
 */
#include "assets/asset_statistics.h"

namespace Mox::Dravel {

void to_json(nlohmann::ordered_json& json, const AssetStatistics& record) {
  // The ordered type keeps insertion order, so this list also sets the order of keys in the
  // output.
  json = nlohmann::ordered_json{{"assetKey", record.assetKey},
                                {"callTimes", record.callTimes},
                                {"loadTimes", record.loadTimes},
                                {"unloadTimes", record.unloadTimes},
                                {"avgLoadTime", record.avgLoadTime},
                                {"callTimeStampList", record.callTimeStampList},
                                {"loadTimeStampList", record.loadTimeStampList},
                                {"loadFinishTimeStampList", record.loadFinishTimeStampList},
                                {"unloadTimeStampList", record.unloadTimeStampList},
                                {"firstCallTimeStamp", record.firstCallTimeStamp},
                                {"lastLoadTimeStamp", record.lastLoadTimeStamp},
                                {"lastUnloadTimeStamp", record.lastUnloadTimeStamp},
                                {"avgLiveTime", record.avgLiveTime}};
}

void from_json(const nlohmann::ordered_json& json, AssetStatistics& record) {
  // Supplies the fallback string and lists, and with them the types that value() returns.
  const AssetStatistics empty;
  record.assetKey = json.value("assetKey", empty.assetKey);
  record.callTimes = json.value("callTimes", 0);
  record.loadTimes = json.value("loadTimes", 0);
  record.unloadTimes = json.value("unloadTimes", 0);
  record.avgLoadTime = json.value("avgLoadTime", 0);
  record.callTimeStampList = json.value("callTimeStampList", empty.callTimeStampList);
  record.loadTimeStampList = json.value("loadTimeStampList", empty.loadTimeStampList);
  record.loadFinishTimeStampList =
      json.value("loadFinishTimeStampList", empty.loadFinishTimeStampList);
  record.unloadTimeStampList = json.value("unloadTimeStampList", empty.unloadTimeStampList);
  // value() returns the type of its default. A plain 0 would read these millisecond stamps as int,
  // which is too narrow for them.
  record.firstCallTimeStamp = json.value("firstCallTimeStamp", std::int64_t{0});
  record.lastLoadTimeStamp = json.value("lastLoadTimeStamp", std::int64_t{0});
  record.lastUnloadTimeStamp = json.value("lastUnloadTimeStamp", std::int64_t{0});
  // The default is 0.0 because an int default would cut off the fraction of the average.
  record.avgLiveTime = json.value("avgLiveTime", 0.0);
}

void to_json(nlohmann::ordered_json& json, const SingleStatistics& sample) {
  json = nlohmann::ordered_json{{"timeStamp", sample.timeStamp}, {"value", sample.value}};
}

void from_json(const nlohmann::ordered_json& json, SingleStatistics& sample) {
  sample.timeStamp = json.value("timeStamp", std::int64_t{0});
  sample.value = json.value("value", 0.0f);
}

}  // namespace Mox::Dravel

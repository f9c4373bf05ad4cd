/*
 * Converts an AdLog from JSON text and to a reflect::Map, both driven by the one table in
 * Properties. Each row pairs a JSON name with a member pointer held in a variant, and std::visit
 * recovers the member's type. FromJson walks the table rather than the JSON object, so unknown
 * names are ignored and absent ones keep their defaults.
 */
#include "platform_sdk/ad_log.h"

#include <nlohmann/json.hpp>

#include <type_traits>
#include <utility>

namespace CorvelFramework {
namespace {

// The JSON value as the member's type, or false when it is not of that kind and range.
template <class Field>
bool Read(const nlohmann::ordered_json& json, Field& field) {
  // Null is accepted for text alone; for an integer member it falls through to the final refusal.
  if constexpr (std::is_same_v<Field, std::string>) {
    if (json.is_null()) {
      field.clear();
      return true;
    }
    if (!json.is_string()) return false;
    field = json.get<std::string>();
    return true;
  } else {
    // This test must precede the signed one, since is_number_integer is also true for unsigned
    // values, and one above the int64 maximum would be misread there.
    if (json.is_number_unsigned()) {
      const auto number = json.get<std::uint64_t>();
      // in_range compares by value, before the cast could wrap: 4294967296 does not fit a uint32
      // and is refused instead of becoming 0.
      if (!std::in_range<Field>(number)) return false;
      field = static_cast<Field>(number);
      return true;
    }
    if (json.is_number_integer()) {
      const auto number = json.get<std::int64_t>();
      if (!std::in_range<Field>(number)) return false;
      field = static_cast<Field>(number);
      return true;
    }
    return false;
  }
}

}  // namespace

const std::vector<AdLog::Property>& AdLog::Properties() {
  using A = AdLog;
  // Built once, on the first call. A new member needs a row here, or it is neither read nor
  // written; the row order is the order in which ToDictionary sets its entries.
  static const std::vector<Property> properties{
      {"AppID", "app_id", &A::AppID},
      {"EventID", "event_id", &A::EventID},
      {"EventTime", "event_time", &A::EventTime},
      {"DeviceID", "dev_id", &A::DeviceID},
      {"UUID", "uuid", &A::UUID},
      {"OpID", "op_id", &A::OpID},
      {"RoleID", "role_id", &A::RoleID},
      {"PackageName", "pkg_name", &A::PackageName},
      {"Channel", "channel", &A::Channel},
      {"Version", "version", &A::Version},
      {"IMEI", "imi", &A::IMEI},
      {"AndroidID", "aid", &A::AndroidID},
      {"MAC", "mac", &A::MAC},
      {"OAID", "oid", &A::OAID},
      {"Ip", "ip", &A::Ip},
      {"IDFA", "ifa", &A::IDFA},
      {"Model", "model", &A::Model},
      {"Factory", "factory", &A::Factory},
      {"Ua", "ua", &A::Ua},
      {"Os", "os", &A::Os},
      {"OsVersion", "os_version", &A::OsVersion},
      {"Ts", "ts", &A::Ts},
      {"ScreenBright", "screen_bright", &A::ScreenBright},
      {"Carrier", "carrier", &A::Carrier},
      {"AudioVolume", "audio_volume", &A::AudioVolume},
      {"Resolution", "resolution", &A::Resolution},
      {"NetType", "net_type", &A::NetType},
      {"GEO", "geo", &A::GEO},
      {"DeviceName", "dev_name", &A::DeviceName},
      {"Lang", "lang", &A::Lang},
      {"Param1", "p1", &A::Param1},
      {"Param2", "p2", &A::Param2},
      {"Param3", "p3", &A::Param3},
      {"Param4", "p4", &A::Param4},
      {"Param5", "p5", &A::Param5},
      {"Param6", "p6", &A::Param6},
      {"Param7", "p7", &A::Param7},
      {"Param8", "p8", &A::Param8},
      {"Param9", "p9", &A::Param9},
      {"Param10", "p10", &A::Param10},
      {"Extra", "extra", &A::Extra},
  };
  return properties;
}

std::optional<AdLog> AdLog::FromJson(const std::string& json) {
  // With exceptions off, malformed text yields a discarded value, which is not an object, so it
  // leaves by the same check as "[1]".
  const auto object = nlohmann::ordered_json::parse(json, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  AdLog log;
  for (const Property& property : Properties()) {
    const auto found = object.find(property.jsonName);
    if (found == object.end()) continue;
    const bool read =
        std::visit([&](auto member) { return Read(*found, log.*member); }, property.member);
    // One bad value refuses the whole text; the partly filled log is local and is dropped.
    if (!read) return std::nullopt;
  }
  return log;
}

reflect::Map AdLog::ToDictionary() const {
  reflect::Map dictionary;
  for (const Property& property : Properties()) {
    std::visit(
        [&](auto member) { dictionary.Set(property.jsonName, reflect::Value(this->*member)); },
        property.member);
  }
  return dictionary;
}

}  // namespace CorvelFramework

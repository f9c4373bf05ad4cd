#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// One advert event, read and written under its JSON names.
class AdLog {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.AdLog";

  std::int32_t AppID = 0;
  std::int32_t EventID = 0;
  std::int64_t EventTime = 0;
  std::string DeviceID;
  std::string UUID;
  std::int32_t OpID = 0;
  std::string RoleID;
  std::string PackageName;
  std::string Channel;
  std::string Version;
  std::string IMEI;
  std::string AndroidID;
  std::string MAC;
  std::string OAID;
  std::string Ip;
  std::string IDFA;
  std::string Model;
  std::string Factory;
  std::string Ua;
  std::uint32_t Os = 0;
  std::string OsVersion;
  std::uint64_t Ts = 0;
  std::string ScreenBright;
  std::string Carrier;
  std::string AudioVolume;
  std::string Resolution;
  std::string NetType;
  std::string GEO;
  std::string DeviceName;
  std::string Lang;
  std::string Param1;
  std::string Param2;
  std::string Param3;
  std::string Param4;
  std::string Param5;
  std::uint64_t Param6 = 0;
  std::uint64_t Param7 = 0;
  std::uint64_t Param8 = 0;
  std::uint64_t Param9 = 0;
  std::uint64_t Param10 = 0;
  std::string Extra;

  using Member = std::variant<std::int32_t AdLog::*, std::int64_t AdLog::*, std::uint32_t AdLog::*,
                              std::uint64_t AdLog::*, std::string AdLog::*>;
  struct Property {
    const char* name;
    const char* jsonName;
    Member member;
  };
  // Every property with its JSON name, in declaration order.
  static const std::vector<Property>& Properties();

  // None when the text is not a JSON object whose known names hold values of their kind (a
  // text, or an integer in the property's range; null for a text).
  static std::optional<AdLog> FromJson(const std::string& json);
  // Every property under its JSON name, in declaration order.
  reflect::Map ToDictionary() const;
};

}  // namespace CorvelFramework

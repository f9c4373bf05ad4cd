#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// One statistics event. The members' order is the order of its JSON form.
class BaseLogEvent {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.BaseLogEvent";

  std::int32_t app_id = 0;
  std::int64_t channel = 0;
  std::int64_t event_time = 0;
  std::int32_t jailbreak = 0;
  std::int32_t notify = 0;
  std::int32_t op_id = 0;
  std::int64_t server_id = 0;
  std::int32_t log_type = 0;
  std::int32_t sub_type = 0;
  std::string device_cookie;
  std::string device_id;
  std::string device_name;
  std::string factory;
  std::string idfv;
  std::string language;
  std::string latitude;
  std::string longitude;
  std::string model;
  std::string net_operator;
  std::string net_type;
  std::string os;
  std::string package_name;
  std::string phone_number;
  std::string resolution;
  std::string version;
  std::string uuid;
  std::string user_id;
  std::string topic;
  std::string type_name;
  std::string extra;

  using Member = std::variant<std::int32_t BaseLogEvent::*, std::int64_t BaseLogEvent::*,
                              std::string BaseLogEvent::*>;
  // Every member with its name, in member order.
  static const std::vector<std::pair<const char*, Member>>& Members();

  // A new event filled from the statistics module's base data.
  static BaseLogEvent GetLogInfoObject();
  // Each entry naming a member sets it: nil counts as "", integer members take the value
  // converted in range, text members its text form. A value that does not convert is logged and
  // leaves the member as it was; the other entries still apply.
  BaseLogEvent& SetInfoObject(const reflect::Map& p);
  // Every member by name, in member order.
  reflect::Map ToDictionary() const;
};

}  // namespace CorvelFramework

/*
 * Fills a statistics event from a name-to-value map and turns it back into one. Both directions go
 * through the Members table, whose member pointers let std::visit pick the conversion from the
 * field's type. GetLogInfoObject is the usual start: a default event overlaid with the statistics
 * module's ServerD map.
 */
#include "platform_sdk/base_log_event.h"

#include <algorithm>
#include <exception>

#include "platform/engine/log.h"
#include "platform_sdk/cv_stats_module.h"
#include "platform_sdk/integer_conversion.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

const std::vector<std::pair<const char*, BaseLogEvent::Member>>& BaseLogEvent::Members() {
  using E = BaseLogEvent;
  // Names must match the map keys exactly, and the row order is the order in which ToDictionary
  // sets its entries.
  static const std::vector<std::pair<const char*, Member>> members{
      {"app_id", &E::app_id},
      {"channel", &E::channel},
      {"event_time", &E::event_time},
      {"jailbreak", &E::jailbreak},
      {"notify", &E::notify},
      {"op_id", &E::op_id},
      {"server_id", &E::server_id},
      {"log_type", &E::log_type},
      {"sub_type", &E::sub_type},
      {"device_cookie", &E::device_cookie},
      {"device_id", &E::device_id},
      {"device_name", &E::device_name},
      {"factory", &E::factory},
      {"idfv", &E::idfv},
      {"language", &E::language},
      {"latitude", &E::latitude},
      {"longitude", &E::longitude},
      {"model", &E::model},
      {"net_operator", &E::net_operator},
      {"net_type", &E::net_type},
      {"os", &E::os},
      {"package_name", &E::package_name},
      {"phone_number", &E::phone_number},
      {"resolution", &E::resolution},
      {"version", &E::version},
      {"uuid", &E::uuid},
      {"user_id", &E::user_id},
      {"topic", &E::topic},
      {"type_name", &E::type_name},
      {"extra", &E::extra},
  };
  return members;
}

BaseLogEvent BaseLogEvent::GetLogInfoObject() {
  BaseLogEvent event;
  event.SetInfoObject(CVStatsModule::ServerD);
  return event;
}

BaseLogEvent& BaseLogEvent::SetInfoObject(const reflect::Map& p) {
  const auto& members = Members();
  for (const auto& [key, value] : p) {
    // The search runs over the table for each entry, so keys that name no member are skipped
    // silently.
    const auto member =
        std::ranges::find_if(members, [&](const auto& entry) { return key == entry.first; });
    if (member == members.end()) continue;
    // The try sits inside the loop so that one failure costs one entry. A conversion throws before
    // its assignment happens, which is why the member keeps its old value.
    try {
      std::visit(
          [&](auto field) {
            using Field = std::remove_reference_t<decltype(this->*field)>;
            // Field is the member's type without the reference that decltype adds. The last branch
            // can just be int64, the one alternative left in Member.
            if constexpr (std::is_same_v<Field, std::string>) {
              this->*field = TextForm(value);
            } else if constexpr (std::is_same_v<Field, std::int32_t>) {
              this->*field = ToInt32(value);
            } else {
              this->*field = ToInt64(value);
            }
          },
          member->second);
    } catch (const std::exception& error) {
      engine::Debug::LogError("Field " + key + "赋值失败: " + error.what());
    }
  }
  return *this;
}

reflect::Map BaseLogEvent::ToDictionary() const {
  reflect::Map dictionary;
  for (const auto& [name, member] : Members()) {
    // Defaults are written too, so the result has an entry for each member whether or not it was
    // set.
    std::visit([&](auto field) { dictionary.Set(name, reflect::Value(this->*field)); }, member);
  }
  return dictionary;
}

}  // namespace CorvelFramework

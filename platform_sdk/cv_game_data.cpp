/*
 * Copies named entries of a parameter map into the shared player record through a table of member
 * pointers.
 */
#include "platform_sdk/cv_game_data.h"

#include <utility>

#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

// server_open_time has no row here, so updateGameData leaves it alone.
constexpr std::pair<const char*, CVGameData::Text CVGameData::*> kProperties[] = {
    {"server_id", &CVGameData::server_id},
    {"sp_server_id", &CVGameData::sp_server_id},
    {"server_name", &CVGameData::server_name},
    {"role_id", &CVGameData::role_id},
    {"role_name", &CVGameData::role_name},
    {"level", &CVGameData::level},
    {"uuid", &CVGameData::uuid},
    {"sdk_uuid", &CVGameData::sdk_uuid},
    {"user_id", &CVGameData::user_id},
};

}  // namespace

CVGameData& CVGameData::instance() {
  static CVGameData data;
  return data;
}

CVGameData& CVGameData::updateGameData(const reflect::Map& dict) {
  for (const auto& [key, member] : kProperties) {
    // An absent key keeps the earlier value, so partial updates add up: a map with just "level"
    // leaves role_id as it was.
    if (const reflect::Value* value = dict.Find(key)) this->*member = TextForm(*value);
  }
  return *this;
}

// Also empties server_open_time.
void CVGameData::clearData() {
  *this = CVGameData();
}

}  // namespace CorvelFramework

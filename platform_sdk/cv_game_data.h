#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// The player's platform and game identity: filled by login tickets, role creation, entering the
// game and payments, emptied by a successful logout. Lives for the process. Main thread only.
class CVGameData {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVGameData";
  using Text = std::optional<std::string>;

  static CVGameData& instance();

  // Each entry named exactly like one of the nine properties sets it to the value's text form;
  // other keys are ignored.
  CVGameData& updateGameData(const reflect::Map& dict);
  void clearData();

  Text server_id;
  Text sp_server_id;
  Text server_name;
  Text role_id;
  Text role_name;
  Text level;
  Text uuid;
  Text sdk_uuid;
  Text user_id;
  // Set by scripts or the handler only.
  Text server_open_time;
};

}  // namespace CorvelFramework

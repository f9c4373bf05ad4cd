/*
 * Builds the text from an ordered object, because its keys are written in the order they were
 * added.
 */
#include "platform_sdk/result_text.h"

#include <nlohmann/json.hpp>

namespace CorvelFramework {

std::string ResultText(std::int64_t code, const std::optional<std::string>& data,
                       const std::optional<std::string>& msg, NullMsg nullMsg) {
  nlohmann::ordered_json result;
  result["code"] = code;
  if (data) result["data"] = *data;
  if (msg) {
    result["msg"] = *msg;
  } else if (nullMsg == NullMsg::Write) {
    result["msg"] = nullptr;
  }
  // The replace handler writes U+FFFD for invalid UTF-8, where the default would throw.
  return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace CorvelFramework

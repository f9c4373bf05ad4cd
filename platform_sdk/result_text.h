#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CorvelFramework {

// The result text every reporter of the SDK hands to the result callback: a JSON object with
// "code", then "data" when there is data, then "msg". Reporters that always carry a message
// write "msg":null for none; the others leave it out.
enum class NullMsg { Omit, Write };

std::string ResultText(std::int64_t code, const std::optional<std::string>& data,
                       const std::optional<std::string>& msg, NullMsg nullMsg);

}  // namespace CorvelFramework

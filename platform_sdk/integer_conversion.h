#pragma once

#include <cstdint>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// A value as the SDK's records convert it to an integer: booleans as 1 or 0, integers and
// numbers (rounded to nearest) in range, texts in decimal with optional sign and surrounding
// space. Throws std::invalid_argument or std::range_error, naming the value, when it does not
// convert; nil converts like "".
std::int32_t ToInt32(const reflect::Value& value);
std::int64_t ToInt64(const reflect::Value& value);

}  // namespace CorvelFramework

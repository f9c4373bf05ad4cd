/*
 * Converts a dynamically typed value to a 32- or 64-bit integer, or throws. Both public functions
 * run the same template, which switches on the value's kind and checks the range before it
 * narrows. A number or text beyond the range raises std::range_error, and a text or kind that
 * cannot be read as an integer raises std::invalid_argument.
 */
#include "platform_sdk/integer_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

std::string_view TrimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

template <class I>
I ToInteger(const reflect::Value& value) {
  // digits leaves out the sign bit: 31 for int32_t and 63 for int64_t.
  const std::string range = std::numeric_limits<I>::digits > 32
                                ? " is out of the range of a 64-bit integer"
                                : " is out of the range of a 32-bit integer";
  switch (value.kind()) {
    case reflect::Value::Kind::Boolean:
      return value.AsBool() ? 1 : 0;
    case reflect::Value::Kind::Integer: {
      const std::int64_t number = value.AsInt();
      if (!std::in_range<I>(number)) throw std::range_error(std::to_string(number) + range);
      return static_cast<I>(number);
    }
    case reflect::Value::Kind::Number: {
      // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
      const double rounded = std::nearbyint(value.AsNumber());
      // Compared as doubles against -2^n and 2^n: casting a value outside is undefined.
      const double low = static_cast<double>(std::numeric_limits<I>::min());
      // -low is one past the largest value, hence the strict comparison. isfinite turns away NaN
      // and the infinities.
      const bool fits = std::isfinite(rounded) && rounded >= low && rounded < -low;
      if (!fits) throw std::range_error(TextForm(value) + range);
      return static_cast<I>(rounded);
    }
    case reflect::Value::Kind::Nil:
    case reflect::Value::Kind::String: {
      const std::string text = value.IsNil() ? std::string() : value.AsString();
      std::string_view digits = TrimSpace(text);
      // from_chars accepts a leading minus but no plus.
      if (digits.starts_with('+')) digits.remove_prefix(1);
      I number = 0;
      const char* last = digits.data() + digits.size();
      const auto [end, error] = std::from_chars(digits.data(), last, number);
      // On overflow end still moves past the digits, so for 32 bits "99999999999" is out of range
      // while "99999999999x" is not an integer.
      if (error == std::errc::result_out_of_range && end == last) {
        throw std::range_error("\"" + text + "\"" + range);
      }
      if (digits.empty() || error != std::errc() || end != last) {
        throw std::invalid_argument("\"" + text + "\" is not an integer");
      }
      return number;
    }
    default:
      throw std::invalid_argument("a " + std::string(reflect::Value::KindName(value.kind())) +
                                  " is not an integer");
  }
}

}  // namespace

std::int32_t ToInt32(const reflect::Value& value) {
  return ToInteger<std::int32_t>(value);
}

std::int64_t ToInt64(const reflect::Value& value) {
  return ToInteger<std::int64_t>(value);
}

}  // namespace CorvelFramework

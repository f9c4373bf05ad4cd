#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// How one argument of Format reads: strings as they are, booleans as "True"/"False" (the log
// texts were written for that), anything else through operator<<.
template <class T>
std::string FormatArgument(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    std::ostringstream stream;
    stream << value;
    return stream.str();
  }
}

// "{0} of {1}" style formatting, as the engine's log texts use: each "{n}" is replaced by the
// n-th argument written with operator<<; a placeholder without an argument stays as written.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  std::string texts[sizeof...(Args) > 0 ? sizeof...(Args) : 1];
  [[maybe_unused]] std::size_t index = 0;
  ((texts[index++] = FormatArgument(args)), ...);

  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      std::size_t close = pattern.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view digits = pattern.substr(i + 1, close - i - 1);
        bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (numeric && digits.size() < 4) {
          std::size_t n = std::stoul(std::string(digits));
          if (n < sizeof...(Args)) {
            out += texts[n];
            i = close;
            continue;
          }
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace engine

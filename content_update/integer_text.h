#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace Mox::Dravel {

// A decimal integer with optional surrounding blanks and a sign, as the stored and listed
// numbers of the content folders are written; none when the text is anything else or out of
// range. Any thread.
template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars takes no "+"; one before a "-" is no number.
  if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

}  // namespace Mox::Dravel

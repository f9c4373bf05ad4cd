#include "net/http_data.h"

#include <cstddef>

namespace Mox::Dravel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  std::size_t length;      // of the whole sequence; 0 when the byte cannot begin one
  std::uint8_t secondMin;  // the second byte's range, narrower than 80-BF after some leads:
  std::uint8_t secondMax;  // no overlong forms, no surrogates, nothing above U+10FFFF
};

LeadByte Classify(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from `at` form a well-formed sequence, or, when they do not, how many make up
// its maximal ill-formed part (at least 1); `valid` says which.
std::size_t SequenceAt(std::span<const std::uint8_t> bytes, std::size_t at, bool& valid) {
  const LeadByte lead = Classify(bytes[at]);
  valid = false;
  if (lead.length == 0) return 1;
  std::size_t taken = 1;
  while (taken < lead.length) {
    if (at + taken >= bytes.size()) return taken;
    const std::uint8_t next = bytes[at + taken];
    const bool inRange = taken == 1 ? next >= lead.secondMin && next <= lead.secondMax
                                    : next >= 0x80 && next <= 0xBF;
    if (!inRange) return taken;
    ++taken;
  }
  valid = true;
  return taken;
}

}  // namespace

const std::string& HttpData::Text() const {
  if (_text.empty()) _text = DecodeUtf8(Data);
  return _text;
}

std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    bool valid = false;
    const std::size_t length = SequenceAt(bytes, at, valid);
    if (valid) {
      text.append(reinterpret_cast<const char*>(bytes.data() + at), length);
    } else {
      text.append(kReplacement);
    }
    at += length;
  }
  return text;
}

}  // namespace Mox::Dravel

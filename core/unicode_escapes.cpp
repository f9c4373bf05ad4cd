/*
 * Replaces four-digit Unicode escapes with UTF-8 bytes in two passes. The first pass records the
 * position and value of each escape; the second copies the plain text between them and looks one
 * escape ahead to join surrogate pairs.
 */
#include "core/unicode_escapes.h"

#include <cstddef>
#include <vector>

// GCC 12 reports a false -Wmaybe-uninitialized inside libstdc++'s regex compiler when the
// sanitizers are on; the pragma covers only the standard headers' own code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

namespace Mox::Dravel {
namespace {

// The value's range picks one to four bytes. For example 0x20AC takes three: E2 from the top bits
// (2), 82 from the middle six (2) and AC from the last six (0x2C). Surrogates must be kept out by
// the caller, as the three-byte branch would encode them.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string UnicodeEscapes::Decode(const std::string& text) {
  static const std::regex kEscape(R"(\\[uU]([0-9a-fA-F]{4}))");
  struct Escape {
    std::size_t position;
    char32_t unit;
  };
  std::vector<Escape> escapes;
  for (std::sregex_iterator it(text.begin(), text.end(), kEscape), end; it != end; ++it) {
    escapes.push_back({static_cast<std::size_t>(it->position()),
                       static_cast<char32_t>(std::stoul((*it)[1].str(), nullptr, 16))});
  }
  constexpr std::size_t kEscapeLength = 6;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < escapes.size(); ++i) {
    const Escape& escape = escapes[i];
    // Matches do not overlap, so the position is never before copied and the subtraction cannot
    // wrap.
    out.append(text, copied, escape.position - copied);
    copied = escape.position + kEscapeLength;
    // The low half must start exactly six characters on; any text in between breaks the pair.
    const bool pairFollows = i + 1 < escapes.size() &&
                             escapes[i + 1].position == escape.position + kEscapeLength &&
                             IsLowSurrogate(escapes[i + 1].unit);
    if (IsHighSurrogate(escape.unit) && pairFollows) {
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((escape.unit - 0xD800) << 10) + (escapes[i + 1].unit - 0xDC00));
      copied += kEscapeLength;
      ++i;
    } else if (IsHighSurrogate(escape.unit) || IsLowSurrogate(escape.unit)) {
      // copied is already past this escape, so its text has to be put back here.
      out.append(text, escape.position, kEscapeLength);
    } else {
      AppendUtf8(out, escape.unit);
    }
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace Mox::Dravel

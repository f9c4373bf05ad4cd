#pragma once

#include <string>

namespace Mox::Dravel {

// Turns the \uXXXX escapes of plain text into characters (UTF-8). Any thread.
class UnicodeEscapes {
 public:
  // "\u" or "\U" and four hex digits, in any case. Two escapes side by side that form a
  // surrogate pair become one character; a lone surrogate has no character and stays as written.
  static std::string Decode(const std::string& text);
};

}  // namespace Mox::Dravel

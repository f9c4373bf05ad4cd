#pragma once

#include <string>

// The system clipboard's text, kept in the process. Any thread may call it.
namespace engine {

class Clipboard {
 public:
  static std::string systemCopyBuffer();
  static void SetSystemCopyBuffer(std::string text);

  static void Reset();
};

}  // namespace engine

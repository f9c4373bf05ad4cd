#pragma once

#include <string>

namespace engine {

// An exception that knows the stack it was raised from (a script error's traceback, say), so the
// log can show where it came from and not only where it was caught. Mixed into std::exception
// subclasses; the log finds it with dynamic_cast.
class TracedException {
 public:
  virtual ~TracedException() = default;
  virtual const std::string& stackTrace() const = 0;
};

}  // namespace engine

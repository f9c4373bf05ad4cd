#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Mox::Dravel {

// The multipart form of one attachment upload. Any thread.
class IssueUploadBody {
 public:
  // The decimal text of a random number between 10^9 and 10^10, drawn again while the file
  // holds it. Main thread (the engine's random numbers).
  static std::string DrawBoundary(std::span<const std::uint8_t> file);
  // '"', CR and LF of a file name as %22, %0D and %0A, so that the header stays one line.
  static std::string QuotedFileName(const std::string& fileName);
  static std::string Build(const std::string& boundary, const std::string& fileName,
                           std::span<const std::uint8_t> file);
};

}  // namespace Mox::Dravel

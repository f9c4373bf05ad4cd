#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Mox::Dravel {

// Replaces a file's content in one step: the bytes go to a temporary file beside the target,
// which is then renamed over it, so a crash mid-write leaves the old file whole. The folder must
// exist. Any thread, one writer per target.
class AtomicFile {
 public:
  static constexpr std::string_view kTemporarySuffix = ".tmp";

  // The failure's message, or none on success.
  static std::optional<std::string> Write(const std::filesystem::path& target,
                                          std::string_view content);
};

}  // namespace Mox::Dravel

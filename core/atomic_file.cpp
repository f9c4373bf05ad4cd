/*
 * Writes the content to a temporary file beside the target and renames it over the target, so a
 * failure returns a message and leaves the old target in place, while success returns nullopt.
 */
#include "core/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace Mox::Dravel {

std::optional<std::string> AtomicFile::Write(const std::filesystem::path& target,
                                             std::string_view content) {
  std::filesystem::path temporary = target;
  temporary += kTemporarySuffix;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return "Cannot open " + temporary.string() + ": " + std::strerror(errno);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so the check below also sees a write that fails only now.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return "Cannot write " + temporary.string();
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return error.message();
  }
  return std::nullopt;
}

}  // namespace Mox::Dravel

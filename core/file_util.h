#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Mox::Dravel {

// File and folder helpers on absolute paths. Operations that can fail give a success flag and
// an error text; the folder operations log their failures. Any thread, except
// CopyFromSteamingAssetToPersistent, which needs the main thread.
class FileUtil {
 public:
  static constexpr std::size_t kMd5BlockSize = 64 * 1024;

  // Whether a file (not a folder) exists at the path.
  static bool Exists(const std::string& path);
  // The whole file as text; none after logging the failure (a folder is a failure too).
  static std::optional<std::string> LoadFileByPath(const std::string& path);
  // Creates or replaces the file (its folder must exist); error is cleared on success.
  static bool WriteBytes(const std::string& path, std::span<const std::uint8_t> content,
                         std::string& error);
  static bool WriteString(const std::string& path, const std::string& content, std::string& error);
  // Moves srcPath over destPath in one step; the target is left as it was when the move fails.
  static bool MoveOverwrite(const std::string& srcPath, const std::string& destPath,
                            std::string& error);
  // Creates the folder that holds the file path, with missing parents.
  static void EnsureFolder(const std::string& path);
  // Deletes everything inside the folder, which itself stays.
  static void EmptyFolder(const std::string& path);
  // Copies a shipped file, given by its path relative to the shipped-data folder, to the same
  // relative path under the persistent data folder. Blocks the main thread until the engine has
  // read the shipped file.
  static bool CopyFromSteamingAssetToPersistent(const std::string& path, std::string& error);
  // The shipped-data folder's file as an engine request reads it: already a URL on the device
  // ("jar:"), a plain folder elsewhere.
  static std::string ShippedFileUrl(const std::string& relativePath);
  // A shipped file's bytes, read through a blocking engine request; none for an unsafe path or a
  // failed request. Main thread.
  static std::optional<std::string> ReadShippedFile(const std::string& relativePath);
  // "" for a missing file, else 32 lower-case hex digits; a read failure throws
  // std::runtime_error.
  static std::string GetFileMd5(const std::string& path);
  static std::string GetSteamingMd5(std::span<const std::uint8_t> stream);
};

}  // namespace Mox::Dravel

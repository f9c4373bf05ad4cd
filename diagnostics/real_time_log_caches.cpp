/*
 * Answers the service's two cache commands: one lists the settings store's files, the other
 * returns a file's text. The answers go through sendLog, so nothing leaves before the match, and a
 * listed name can be passed back to the read command as it is.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/file_util.h"
#include "core/local_storage.h"
#include "core/platform_interface.h"
#include "core/relative_path.h"
#include "diagnostics/real_time_log.h"
#include "diagnostics/remote_log_text.h"

namespace Mox::Dravel {
namespace fs = std::filesystem;

// The settings store's files, as names relative to the write path.
void RealTimeLog::AnswerSync() {
  // The store's main file is named even when no platform interface is set.
  nlohmann::ordered_json names = nlohmann::ordered_json::array({LocalStorage::_fileName});
  PlatformInterface* paths = PlatformInterface::instance();
  std::error_code error;
  if (paths != nullptr) {
    const fs::path folder = paths->GetWritePath(LocalStorage::kUserFolder);
    std::vector<std::string> files;
    // A missing folder sets the error and ends the walk, leaving only the main file's name.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error)) files.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the answer the same between calls.
    std::ranges::sort(files);
    for (const std::string& file : files) {
      names.push_back(std::string(LocalStorage::kUserFolder) + "/" + file);
    }
  }
  sendLog("caches.game", "sync", RemoteLogText::Compact(names), "");
}

// Only a file inside the write path is answered, whatever the name holds.
void RealTimeLog::AnswerRead(const std::string& name) {
  PlatformInterface* paths = PlatformInterface::instance();
  if (paths == nullptr || !RelativePath::IsSafe(name)) return;
  std::error_code error;
  // Links and ".." are resolved on both sides, so the comparison below sees real locations.
  const fs::path root = fs::weakly_canonical(paths->GetWritePath(""), error);
  if (error) return;
  const fs::path file = fs::weakly_canonical(paths->GetWritePath(name), error);
  if (error) return;
  const fs::path inside = file.lexically_relative(root);
  // With root /w, the file /s.json gives "../s.json", whose first part shows that it lies outside.
  if (inside.empty() || *inside.begin() == ".." || !FileUtil::Exists(file.string())) return;
  const std::optional<std::string> text = FileUtil::LoadFileByPath(file.string());
  if (!text) return;
  sendLog("caches.game", "read", *text, name);
}

}  // namespace Mox::Dravel

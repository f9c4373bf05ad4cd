/*
 * Lets a service stop on a signal it waits for, and publishes its URL in a file that appears under
 * its final name by a rename.
 */
#include "tools/loopback_service/loopback_service.h"

#include <pthread.h>

#include <fstream>
#include <system_error>

namespace tools {

sigset_t BlockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, which is why the call precedes them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return stopSignals;
}

bool WriteTextFile(const std::filesystem::path& file, const std::string& text) {
  // Beside the target, so the rename stays within one file system.
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc | std::ios::binary);
    out << text;
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  return !error;
}

bool WriteUrlFile(const std::filesystem::path& file, const std::string& url) {
  return WriteTextFile(file, url + "\n");
}

}  // namespace tools

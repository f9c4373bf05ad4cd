#include "platform/engine/main_thread.h"

#include <atomic>

namespace engine {
namespace {

// Static initialisation runs on the process's first thread, the main thread until an engine says
// otherwise.
std::atomic<std::thread::id> mainThreadId{std::this_thread::get_id()};

}  // namespace

void MainThread::Set(std::thread::id id) {
  mainThreadId.store(id);
}
bool MainThread::IsCurrent() {
  return mainThreadId.load() == std::this_thread::get_id();
}
std::thread::id MainThread::Id() {
  return mainThreadId.load();
}

}  // namespace engine

/*
 * Moves statistics events from memory to the app's file manager and from there to the server.
 * BackupToLocal fills the cache, and Flush appends it to the stored list, either at the size limit
 * or from AutoFlush. UploadCheck hands a copy of the stored list to BatchUpload, which posts it in
 * slices and then removes the confirmed ones from the front. That removal goes by count, so new
 * events must be added only at the end. _cacheLock guards the cache and the stored list, _lock the
 * creation and reset of the instance.
 */
#include "platform_sdk/log_persistence_controller.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/system_info.h"
#include "platform/reflect/error.h"
#include "platform/reflect/registry.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/cv_stat_http.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/method_lookup.h"

namespace CorvelFramework {
namespace {

// The routines hold their own copies of this pointer, so the object outlives a Reset while they
// still exist.
std::shared_ptr<LogPersistenceController>& Current() {
  static std::shared_ptr<LogPersistenceController> instance;
  return instance;
}

// Null when no such type is registered: LoadData then gives an empty list, while SaveData throws.
const reflect::Type* FileManager() {
  return reflect::Registry::Global().Find(std::string(CVModuleManager::kNamespace) + "." +
                                          LogPersistenceController::kFileManagerClass);
}

}  // namespace

std::mutex LogPersistenceController::_lock;

LogPersistenceController& LogPersistenceController::Instance() {
  std::lock_guard lock(_lock);
  if (!Current()) {
    // The constructor is private, so make_shared could not call it. The instance must be in place
    // before StartLog, which reads Current().
    Current().reset(new LogPersistenceController());
    Current()->StartLog();
    CVCoroutineStarterManager::Init()->StartCoroutine(AutoFlush(Current()));
  }
  return *Current();
}

void LogPersistenceController::Reset() {
  std::lock_guard lock(_lock);
  Current().reset();
}

std::size_t LogPersistenceController::BatchSize() {
  const bool large =
      engine::SystemInfo::systemMemorySize() >= 3000 && engine::SystemInfo::processorCount() >= 4;
  return large ? 50 : 20;
}

reflect::List LogPersistenceController::LoadData() {
  const reflect::Type* type = FileManager();
  if (type == nullptr) return {};
  const reflect::Value args[] = {reflect::Value("[]")};
  const reflect::Overload* load = FindExact(*type, "LoadData", args);
  if (load == nullptr) return {};
  const reflect::Value stored = InvokeOn(*load, nullptr, args);
  return stored.IsNil() ? reflect::List() : stored.AsList();
}

void LogPersistenceController::SaveData(const reflect::List& events) {
  const reflect::Type* type = FileManager();
  const reflect::Value args[] = {reflect::Value(events)};
  const reflect::Overload* save = type != nullptr ? FindExact(*type, "SaveData", args) : nullptr;
  // Throwing keeps the events, because Flush clears the cache only after SaveData has returned.
  if (save == nullptr) throw reflect::Error("no CorvelFramework.CVStatsFileManager.SaveData");
  InvokeOn(*save, nullptr, args);
}

void LogPersistenceController::BackupToLocal(const BaseLogEvent& event) {
  std::lock_guard lock(_cacheLock);
  _memoryCache.emplace_back(event.ToDictionary());
  // Flush locks _cacheLock again on this thread, which is why the mutex is recursive. After a
  // failed flush the cache stays at ten or more, so each further event tries again.
  if (_memoryCache.size() >= MEMORY_CACHE_LIMIT) Flush();
}

void LogPersistenceController::Flush() {
  std::lock_guard lock(_cacheLock);
  reflect::List stored = LoadData();
  stored.insert(stored.end(), _memoryCache.begin(), _memoryCache.end());
  SaveData(stored);
  _memoryCache.clear();
}

engine::Routine LogPersistenceController::AutoFlush(
    std::shared_ptr<LogPersistenceController> self) {
  while (true) {
    co_await engine::Seconds{AUTO_FLUSH_INTERVAL};
    // Caught inside the loop, so a failed save does not end the routine. The lock is released with
    // this block and is not held across the co_await.
    try {
      std::lock_guard lock(self->_cacheLock);
      if (!self->_memoryCache.empty()) self->Flush();
    } catch (const std::exception& error) {
      engine::Debug::LogError("stat flush: " + std::string(error.what()));
    }
  }
}

void LogPersistenceController::StartLog() {
  // Current() and not Instance(): the first call comes from inside Instance, which still holds the
  // non-recursive _lock.
  CVCoroutineStarterManager::Init()->StartCoroutine(UploadCheck(Current()));
}

engine::Routine LogPersistenceController::UploadCheck(
    std::shared_ptr<LogPersistenceController> self) {
  while (true) {
    co_await engine::SecondsRealtime{self->_uploadInterval};
    const bool reachable =
        engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
    if (!reachable || self->uploading_) continue;
    try {
      reflect::List stored;
      {
        std::lock_guard lock(self->_cacheLock);
        stored = LoadData();
      }
      if (stored.empty()) continue;
      // Set before the routine starts, so later checks skip until BatchUpload clears it as its
      // last step.
      self->uploading_ = true;
      CVCoroutineStarterManager::Init()->StartCoroutine(BatchUpload(self, std::move(stored)));
    } catch (const std::exception& error) {
      engine::Debug::LogError("stat upload check: " + std::string(error.what()));
    }
  }
}

engine::Routine LogPersistenceController::BatchUpload(
    std::shared_ptr<LogPersistenceController> self, reflect::List stored) {
  const std::size_t batchSize = BatchSize();
  std::size_t confirmed = 0;
  try {
    while (confirmed < stored.size()) {
      // With 45 events and a batch size of 20 the counts are 20, 20 and 5.
      const std::size_t count = std::min(batchSize, stored.size() - confirmed);
      reflect::List batch(stored.begin() + static_cast<std::ptrdiff_t>(confirmed),
                          stored.begin() + static_cast<std::ptrdiff_t>(confirmed + count));
      // The callback is the only sign of success. Without it done stays false and the loop stops,
      // which keeps this batch and the ones behind it stored.
      bool done = false;
      co_await CVStatHttp::report(std::move(batch), [&done, count](const std::string& data) {
        done = true;
        Logger::i("stat report success:" + data + " (uploaded " + std::to_string(count) + " logs)");
      });
      if (!done) break;
      confirmed += count;
    }
  } catch (const std::exception& error) {
    engine::Debug::LogError("stat upload: " + std::string(error.what()));
  }
  // Runs after an error in the loop too, so batches confirmed before it are still removed and not
  // sent again.
  try {
    self->RemoveUploaded(confirmed);
  } catch (const std::exception& error) {
    engine::Debug::LogError("stat upload: " + std::string(error.what()));
  }
  self->uploading_ = false;
}

void LogPersistenceController::RemoveUploaded(std::size_t confirmed) {
  if (confirmed == 0) return;
  std::lock_guard lock(_cacheLock);
  // Read afresh because flushes may have added events since the upload took its copy. With 45
  // confirmed and 10 added, 55 are read and the last 10 remain. The min below keeps the range
  // valid if the list has become shorter.
  reflect::List current = LoadData();
  current.erase(current.begin(),
                current.begin() + static_cast<std::ptrdiff_t>(std::min(confirmed, current.size())));
  SaveData(current);
}

}  // namespace CorvelFramework

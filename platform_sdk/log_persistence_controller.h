#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/reflect/value.h"
#include "platform_sdk/base_log_event.h"

namespace CorvelFramework {

// The statistics event pipeline: caches events in memory, flushes them to the app's
// CVStatsFileManager, and uploads stored events in batches. Made on the first Instance, which
// must be on the main thread: its routines run on the SDK's routine host.
class LogPersistenceController {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.LogPersistenceController";
  static constexpr const char* kFileManagerClass = "CVStatsFileManager";
  static constexpr int MEMORY_CACHE_LIMIT = 10;
  static constexpr float AUTO_FLUSH_INTERVAL = 5;

  static LogPersistenceController& Instance();
  // Forgets the instance (tests); its routines end with their host.
  static void Reset();

  // Caches the event; the tenth cached one flushes them all. A failed flush raises and keeps
  // the cache for the next one.
  void BackupToLocal(const BaseLogEvent& event);
  // The upload check, every _uploadInterval of real time.
  void StartLog();

  // Events per post on this device.
  static std::size_t BatchSize();

 private:
  LogPersistenceController() = default;

  // Appends the cache to the stored list; the cache is emptied only once that is saved.
  void Flush();
  static engine::Routine AutoFlush(std::shared_ptr<LogPersistenceController> self);
  static engine::Routine UploadCheck(std::shared_ptr<LogPersistenceController> self);
  static engine::Routine BatchUpload(std::shared_ptr<LogPersistenceController> self,
                                     reflect::List stored);
  // Drops the first `confirmed` stored events, which are the ones the upload started with.
  void RemoveUploaded(std::size_t confirmed);

  static reflect::List LoadData();
  static void SaveData(const reflect::List& events);

  float _uploadInterval = 10;
  std::recursive_mutex _cacheLock;
  reflect::List _memoryCache;
  // One batch upload at a time: a second would send the same stored events again.
  bool uploading_ = false;

  static std::mutex _lock;
};

}  // namespace CorvelFramework

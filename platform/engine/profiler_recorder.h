#pragma once

#include <cstdint>
#include <string>

// The engine's profiling recorders: a recorder reads one named statistic of the engine. The
// statistics are a table that tests fill with SetStat. Process-wide; main thread only.
namespace engine {

struct ProfilerCategory {
  static constexpr const char* Memory = "Memory";
  static constexpr const char* Render = "Render";
  static constexpr const char* Scripts = "Scripts";
};

class ProfilerRecorder {
 public:
  static constexpr const char* kSystemUsedMemory = "System Used Memory";
  static constexpr const char* kGcReservedMemory = "GC Reserved Memory";
  static constexpr const char* kTotalUsedMemory = "Total Used Memory";

  ProfilerRecorder() = default;

  static ProfilerRecorder StartNew(std::string category, std::string statName);

  // True while started on a statistic the engine knows and not yet disposed.
  bool Valid() const;
  // The statistic's current value; 0 when not valid.
  std::int64_t LastValue() const;
  void Dispose();

  static void SetStat(const std::string& statName, std::int64_t value);
  static void Reset();

 private:
  std::string statName_;
  bool disposed_ = true;
};

}  // namespace engine

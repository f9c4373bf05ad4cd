/*
 * Serves recorders from one process-wide table of named statistics, filled with default figures on
 * first use. A recorder keeps only its statistic's name and looks it up at each read, so a SetStat
 * made after StartNew shows in the next LastValue.
 */
#include "platform/engine/profiler_recorder.h"

#include <functional>
#include <map>
#include <utility>

namespace engine {
namespace {

using StatTable = std::map<std::string, std::int64_t, std::less<>>;

// Plausible figures of a mid-range phone running the game, in bytes.
StatTable defaultStats() {
  return {{ProfilerRecorder::kSystemUsedMemory, 1'200'000'000},
          {ProfilerRecorder::kGcReservedMemory, 96'000'000},
          {ProfilerRecorder::kTotalUsedMemory, 640'000'000}};
}

StatTable& stats() {
  static StatTable table = defaultStats();
  return table;
}

}  // namespace

// An unknown name still gives a recorder; it becomes valid once SetStat adds that name.
ProfilerRecorder ProfilerRecorder::StartNew(std::string /*category*/, std::string statName) {
  ProfilerRecorder recorder;
  recorder.statName_ = std::move(statName);
  recorder.disposed_ = false;
  return recorder;
}

bool ProfilerRecorder::Valid() const {
  return !disposed_ && stats().contains(statName_);
}

std::int64_t ProfilerRecorder::LastValue() const {
  // Guards the dereference below, since find returns end() for an unknown name.
  if (!Valid()) return 0;
  return stats().find(statName_)->second;
}

void ProfilerRecorder::Dispose() {
  disposed_ = true;
}

void ProfilerRecorder::SetStat(const std::string& statName, std::int64_t value) {
  stats()[statName] = value;
}

void ProfilerRecorder::Reset() {
  stats() = defaultStats();
}

}  // namespace engine

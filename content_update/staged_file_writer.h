#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Mox::Dravel {

// Writes a downloaded file beside its target, as "<target>.tmp", and renames it over the target
// only after every write, the flush and the close have succeeded: a failed or cut download never
// leaves a partial file where the next start would count it as present, and an older whole copy
// stays until the new one is complete. A writer given up before Commit removes its staged copy.
// Any thread, one at a time.
class StagedFileWriter {
 public:
  static constexpr std::string_view kStagedSuffix = ".tmp";

  // Tests stand in a small disk with this: a staged file then takes at most this many bytes, and
  // the write that would go past it stores what fits and fails as on a full disk. Set only while
  // no download runs.
  static inline std::optional<std::uint64_t> diskSpaceForTests;

  explicit StagedFileWriter(std::string target);
  StagedFileWriter(const StagedFileWriter&) = delete;
  StagedFileWriter& operator=(const StagedFileWriter&) = delete;
  ~StagedFileWriter();

  // Creates the staged copy anew; the target's folder must exist.
  bool Open(std::string& error);
  bool Write(std::span<const std::uint8_t> bytes, std::string& error);
  // Flushes and closes the staged copy, then renames it over the target.
  bool Commit(std::string& error);

  // Open, one Write and Commit.
  static bool WriteWhole(const std::string& target, std::span<const std::uint8_t> bytes,
                         std::string& error);

 private:
  bool Fail(std::string_view what, int code, std::string& error);
  // Closes and removes the staged copy.
  void Discard();

  std::string target_;
  std::string staged_;
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
  bool staging_ = false;  // the staged copy is this writer's to remove
};

}  // namespace Mox::Dravel

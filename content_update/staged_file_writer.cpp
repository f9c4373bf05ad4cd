/*
 * Stages a file through stdio and publishes it by rename: Open, then the Write calls, then Commit.
 * A step that fails fills error and discards the staged copy, which leaves file_ null, so a later
 * Write or Commit fails with EBADF until Open is called again.
 */
#include "content_update/staged_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Mox::Dravel {

StagedFileWriter::StagedFileWriter(std::string target)
    : target_(std::move(target)), staged_(target_ + std::string(kStagedSuffix)) {}

StagedFileWriter::~StagedFileWriter() {
  Discard();
}

bool StagedFileWriter::Open(std::string& error) {
  Discard();
  // Claimed before fopen, so that a failed open also removes a staged file left under this name.
  staging_ = true;
  file_ = std::fopen(staged_.c_str(), "wb");
  if (file_ == nullptr) return Fail("Could not create ", errno, error);
  written_ = 0;
  return true;
}

bool StagedFileWriter::Write(std::span<const std::uint8_t> bytes, std::string& error) {
  if (file_ == nullptr) return Fail("Could not write ", EBADF, error);
  if (bytes.empty()) return true;
  std::size_t accepted = bytes.size();
  if (diskSpaceForTests) {
    // The min keeps the unsigned subtraction from wrapping. With a limit of 15 and 12 bytes
    // written, room is 3: an 11-byte part stores 3 bytes and fails.
    const std::uint64_t room = *diskSpaceForTests - std::min(*diskSpaceForTests, written_);
    accepted = static_cast<std::size_t>(std::min<std::uint64_t>(accepted, room));
  }
  const std::size_t put = std::fwrite(bytes.data(), 1, accepted, file_);
  // errno counts only when fwrite itself fell short; a part cut by the test limit reports ENOSPC.
  const int code = put < accepted ? errno : ENOSPC;
  written_ += put;
  if (put < bytes.size()) return Fail("Could not write ", code, error);
  return true;
}

bool StagedFileWriter::Commit(std::string& error) {
  if (file_ == nullptr) return Fail("Could not write ", EBADF, error);
  // Buffered bytes reach the disk here, so a full disk may show only now.
  if (std::fflush(file_) != 0) return Fail("Could not write ", errno, error);
  // fclose ends the stream even when it fails, so file_ is cleared first and Discard cannot close
  // it twice.
  std::FILE* file = std::exchange(file_, nullptr);
  if (std::fclose(file) != 0) return Fail("Could not close ", errno, error);
  std::error_code renamed;
  std::filesystem::rename(staged_, target_, renamed);
  if (renamed) {
    error = "Could not replace " + target_ + ": " + renamed.message();
    Discard();
    return false;
  }
  staging_ = false;
  error.clear();
  return true;
}

bool StagedFileWriter::WriteWhole(const std::string& target, std::span<const std::uint8_t> bytes,
                                  std::string& error) {
  StagedFileWriter writer(target);
  return writer.Open(error) && writer.Write(bytes, error) && writer.Commit(error);
}

bool StagedFileWriter::Fail(std::string_view what, int code, std::string& error) {
  error = std::string(what) + staged_ + ": " + std::generic_category().message(code);
  Discard();
  return false;
}

void StagedFileWriter::Discard() {
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  // After a commit, or before Open, the file under the staged name is not this writer's and stays.
  if (!std::exchange(staging_, false)) return;
  std::error_code ignored;
  std::filesystem::remove(staged_, ignored);
}

}  // namespace Mox::Dravel

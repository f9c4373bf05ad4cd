#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "content_update/staged_file_writer.h"

namespace Mox::Dravel {

// For tests: downloads into a folder that has room for only so many bytes. Either a real small
// file system mounted on the folder (a tmpfs, in a mount namespace of this process's own, so
// nothing is left mounted if the test dies; needs CAP_SYS_ADMIN), or, anywhere, the staged
// writer's stand-in for a full disk. Create it on the main thread before the engine's workers
// start: threads made later see the mount. Main thread only.
class SmallDisk {
 public:
  enum class Kind { FileSystem, WriteHook };

  static std::string Name(Kind kind) {
    return kind == Kind::FileSystem ? "FileSystem" : "WriteHook";
  }

  SmallDisk(Kind kind, std::uint64_t bytes, const std::filesystem::path& folder)
      : kind_(kind), folder_(folder) {
    if (kind == Kind::WriteHook) {
      StagedFileWriter::diskSpaceForTests = bytes;
      ready_ = true;
      return;
    }
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes);
    ready_ = ::unshare(CLONE_NEWNS) == 0 &&
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
             ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (kind_ == Kind::WriteHook) {
      StagedFileWriter::diskSpaceForTests.reset();
    } else if (ready_) {
      ::umount2(folder_.c_str(), MNT_DETACH);
    }
  }

  // False when the machine does not let this process mount a file system.
  bool ready() const { return ready_; }

 private:
  Kind kind_;
  std::filesystem::path folder_;
  bool ready_ = false;
};

}  // namespace Mox::Dravel

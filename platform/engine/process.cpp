/*
 * Starts a program, collects its standard output and waits for its exit, or only records the
 * request when recording is on. A start first asks the recorder, which answers with a preset
 * result and launches nothing. Otherwise the child is spawned with a pipe as its output, read to
 * the end and then waited for, so the call blocks until the child finishes. Failures come back in
 * the result's error text, and one mutex guards the recorder state.
 */
#include "platform/engine/process.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to the spawn call so that the child inherits this process's environment.
extern char** environ;

namespace engine {
namespace {

// What a recorded start answers until a test sets another result: a clean run without output.
ProcessResult cleanRun() {
  ProcessResult result;
  result.started = true;
  result.exitCode = 0;
  return result;
}

struct RecorderState {
  std::mutex mutex;
  bool recording = false;
  ProcessResult cannedResult = cleanRun();
  std::vector<ProcessStartRecord> starts;
};

RecorderState& recorder() {
  static RecorderState instance;
  return instance;
}

std::optional<ProcessResult> recordedStart(const std::string& file,
                                           const std::vector<std::string>& args) {
  auto& state = recorder();
  std::lock_guard lock(state.mutex);
  // The flag is checked and the start stored under one lock, so switching the recorder from
  // another thread can't fall between them. No value tells the caller to start the program for
  // real.
  if (!state.recording) return std::nullopt;
  state.starts.push_back({file, args});
  return state.cannedResult;
}

std::string systemError(const char* what, int code) {
  return std::string(what) + ": " + std::strerror(code);
}

// Closes the descriptors it owns on every return path.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  ~Pipe() {
    if (readEnd >= 0) close(readEnd);
    if (writeEnd >= 0) close(writeEnd);
  }
};

std::string readAll(int descriptor) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      return text;
    }
  }
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell convention: a child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ProcessResult spawnAndWait(const std::string& file, const std::vector<std::string>& args) {
  ProcessResult result;
  Pipe output;
  int ends[2];
  // Close-on-exec keeps the child from inheriting the pipe's own descriptors. An inherited write
  // end could stay open in another process and hold back the end of output.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    result.error = systemError("pipe", errno);
    return result;
  }
  output.readEnd = ends[0];
  output.writeEnd = ends[1];

  std::vector<char*> argv;
  // Two extra places hold the program name in front and the closing null that the spawn call
  // requires.
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(file.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input sees the end at once instead of waiting on ours. Its error stream
  // is not redirected and goes where ours goes.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicate on standard output doesn't carry the close-on-exec flag, so it survives into the
  // program.
  posix_spawn_file_actions_adddup2(&actions, output.writeEnd, STDOUT_FILENO);
  pid_t child = 0;
  // A name without a slash is searched for in PATH. The call returns its error code directly, so
  // errno is not consulted.
  int spawnError = posix_spawnp(&child, file.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    result.error = systemError(file.c_str(), spawnError);
    return result;
  }
  result.started = true;

  // Our copy of the write end must go, or the read below never sees the end of the output.
  close(output.writeEnd);
  // Marks the end as closed, so the destructor doesn't close a number that may by then belong to
  // another file.
  output.writeEnd = -1;
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
  // waiting first would then never end.
  result.output = readAll(output.readEnd);

  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // The result keeps started and the collected output here; only the exit code is unknown.
  if (waited < 0) {
    result.error = systemError("waitpid", errno);
    return result;
  }
  result.exitCode = exitCodeOf(status);
  return result;
}

}  // namespace

ProcessResult ProcessStart(const std::string& file, const std::vector<std::string>& args) {
  // Recording is asked first, so even an empty file name is recorded and gets the preset answer.
  if (auto recorded = recordedStart(file, args)) return *recorded;
  if (file.empty()) {
    ProcessResult result;
    result.error = "no file to start";
    return result;
  }
  return spawnAndWait(file, args);
}

// Switching recording off keeps the starts gathered so far; Reset clears them.
void Process::Record(bool on) {
  std::lock_guard lock(recorder().mutex);
  recorder().recording = on;
}

void Process::SetRecordedResult(ProcessResult result) {
  std::lock_guard lock(recorder().mutex);
  recorder().cannedResult = std::move(result);
}

// Returns a copy made under the lock, so later starts don't change what the caller holds.
std::vector<ProcessStartRecord> Process::started() {
  std::lock_guard lock(recorder().mutex);
  return recorder().starts;
}

void Process::Reset() {
  auto& state = recorder();
  std::lock_guard lock(state.mutex);
  state.recording = false;
  state.cannedResult = cleanRun();
  state.starts.clear();
}

}  // namespace engine

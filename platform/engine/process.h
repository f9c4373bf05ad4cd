#pragma once

#include <string>
#include <vector>

// Starting an external program without a shell: the file is looked up on PATH and receives the
// arguments as given, never reinterpreted. Any thread may call these.
namespace engine {

struct ProcessResult {
  bool started = false;
  // The program's exit status; 128 + the signal number when a signal ended it.
  int exitCode = -1;
  std::string output;
  // Why the program could not be started or awaited; empty otherwise.
  std::string error;
};

struct ProcessStartRecord {
  std::string file;
  std::vector<std::string> args;
  friend bool operator==(const ProcessStartRecord&, const ProcessStartRecord&) = default;
};

// Runs file with args, waits for it to end and returns its standard output. Standard input is
// empty; standard error goes where this process's goes.
ProcessResult ProcessStart(const std::string& file, const std::vector<std::string>& args);

// The recorder tests switch on so that starts are listed instead of run.
class Process {
 public:
  // While on, ProcessStart records the start and returns the canned result without running it.
  static void Record(bool on);
  static void SetRecordedResult(ProcessResult result);
  static std::vector<ProcessStartRecord> started();

  static void Reset();
};

}  // namespace engine

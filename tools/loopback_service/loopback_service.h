#pragma once

#include <csignal>
#include <filesystem>
#include <string>

// What the demo's loopback services share: they run until SIGINT or SIGTERM and hand their URL
// to the script that started them through a file.
namespace tools {

// Blocks SIGINT and SIGTERM for this thread and the threads it starts later, so that only the
// service's own wait receives them. Call before starting any service thread.
sigset_t BlockStopSignals();

// Writes the text to the file, renamed into place so a reader never sees half of it. False when
// it cannot be written.
bool WriteTextFile(const std::filesystem::path& file, const std::string& text);
// Writes the URL and a line feed, as WriteTextFile.
bool WriteUrlFile(const std::filesystem::path& file, const std::string& url);

}  // namespace tools

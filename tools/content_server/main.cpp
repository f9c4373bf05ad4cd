// dravel-content-server FOLDER URL_FILE: serves FOLDER over HTTP on 127.0.0.1 at a free port, as
// the update root of a hot update, until it gets SIGINT or SIGTERM. The root URL is printed and
// written to URL_FILE once the server listens, so a script can wait for that file.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/peers/http_server.h"

namespace {

bool WriteUrlFile(const std::filesystem::path& file, const std::string& url) {
  // Renamed into place: a reader never sees half a URL.
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << url << "\n";
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dravel-content-server FOLDER URL_FILE\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  if (!std::filesystem::is_directory(folder)) {
    std::cerr << "dravel-content-server: not a folder: " << folder << "\n";
    return 1;
  }
  // Blocked before the server's thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  peers::HttpServer server;
  server.ServeFolder("/", folder);
  const std::string root = server.Url("");
  if (!WriteUrlFile(argv[2], root)) {
    std::cerr << "dravel-content-server: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "dravel-content-server: serving " << folder.string() << " at " << root << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  std::cout << "dravel-content-server: " << server.RequestCount() << " requests served"
            << std::endl;
  return 0;
}

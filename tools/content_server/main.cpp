// dravel-content-server FOLDER URL_FILE: serves FOLDER over HTTP on 127.0.0.1 at a free port, as
// the update root of a hot update, until it gets SIGINT or SIGTERM. The root URL is printed and
// written to URL_FILE once the server listens, so a script can wait for that file.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/peers/http_server.h"
#include "tools/loopback_service/loopback_service.h"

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
  // Before the service's thread starts, so that only the wait below receives them.
  sigset_t stopSignals = tools::BlockStopSignals();

  peers::HttpServer server;
  server.ServeFolder("/", folder);
  const std::string root = server.Url("");
  if (!tools::WriteUrlFile(argv[2], root)) {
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

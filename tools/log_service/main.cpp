// dravel-log-service URL_FILE: a remote log service on 127.0.0.1 at a free port, until it gets
// SIGINT or SIGTERM. It matches every client that connects, asks it for its UI events and its
// settings files, and prints each message that arrives. The endpoint is printed and written to
// URL_FILE once the service listens, so a script can wait for that file.
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/peers/ws_game_server.h"
#include "tools/loopback_service/loopback_service.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dravel-log-service URL_FILE\n";
    return 2;
  }
  // Before the service's thread starts, so that only the wait below receives them.
  sigset_t stopSignals = tools::BlockStopSignals();

  peers::WsGameServer service;
  const std::string endpoint = "ws://127.0.0.1:" + std::to_string(service.port()) + "/ssr";
  if (!tools::WriteUrlFile(argv[1], endpoint)) {
    std::cerr << "dravel-log-service: cannot write " << argv[1] << "\n";
    return 1;
  }
  std::cout << "dravel-log-service: listening at " << endpoint << std::endl;

  int greeted = 0;
  std::size_t printed = 0;
  const timespec poll{0, 20 * 1000 * 1000};
  while (sigtimedwait(&stopSignals, nullptr, &poll) < 0) {
    for (; greeted < service.acceptedCount(); ++greeted) {
      std::cout << "dravel-log-service: client " << greeted << " connected: "
                << service.target(greeted) << std::endl;
      service.SendText(R"(["match","match"])", greeted);
      service.SendText(R"(["setting","","","3"])", greeted);
      service.SendText(R"(["caches.game","sync"])", greeted);
    }
    const std::vector<peers::WsMessage> received = service.Received();
    for (; printed < received.size(); ++printed) {
      const peers::WsMessage& message = received[printed];
      std::cout << "dravel-log-service: <- "
                << std::string(message.bytes.begin(), message.bytes.end()) << std::endl;
    }
  }
  std::cout << "dravel-log-service: " << printed << " messages received" << std::endl;
  return 0;
}

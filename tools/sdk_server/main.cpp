// dravel-sdk-server [--stat-app-id ID] [--stat-key KEY] [--client-secret SECRET]
//                   [--role-app-id ID] [--role-app-key KEY] URL_FILE PEM_FILE
// The SDK's statistics, advert, platform and game-server services over HTTPS on 127.0.0.1 at a
// free port, until SIGINT or SIGTERM, checking signatures with the keys given. The root
// certificate is made at start; its PEM goes to PEM_FILE and the services' URL to URL_FILE once
// they listen, so a script can wait for the URL file and trust the root.
#include <csignal>
#include <iostream>
#include <map>
#include <string>

#include "tools/loopback_service/loopback_service.h"
#include "tools/sdk_server/demo_sdk_server.h"

namespace {

constexpr const char* kUsage =
    "usage: dravel-sdk-server [--stat-app-id ID] [--stat-key KEY] [--client-secret SECRET]\n"
    "                         [--role-app-id ID] [--role-app-key KEY] URL_FILE PEM_FILE\n";

}  // namespace

int main(int argc, char** argv) {
  tools::SdkServerKeys keys;
  const std::map<std::string, std::string*> options{{"--stat-app-id", &keys.statAppId},
                                                    {"--stat-key", &keys.statKey},
                                                    {"--client-secret", &keys.clientSecret},
                                                    {"--role-app-id", &keys.roleAppId},
                                                    {"--role-app-key", &keys.roleAppKey}};
  int at = 1;
  for (; at + 1 < argc && options.contains(argv[at]); at += 2) *options.at(argv[at]) = argv[at + 1];
  if (argc - at != 2) {
    std::cerr << kUsage;
    return 2;
  }
  // Before the service's thread starts, so that only the wait below receives them.
  sigset_t stopSignals = tools::BlockStopSignals();

  const tools::DemoSdkServer server(keys);
  if (!server.WriteFiles(argv[at], argv[at + 1])) {
    std::cerr << "dravel-sdk-server: cannot write " << argv[at] << " or " << argv[at + 1] << "\n";
    return 1;
  }
  std::cout << "dravel-sdk-server: serving at " << server.Url() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  std::cout << "dravel-sdk-server: " << server.RequestCount() << " requests served" << std::endl;
  return 0;
}

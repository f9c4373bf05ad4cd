#include "tools/sdk_server/demo_sdk_server.h"

#include "tools/loopback_service/loopback_service.h"

namespace tools {

DemoSdkServer::DemoSdkServer(const SdkServerKeys& keys)
    : server_(authority_, keys.statAppId, keys.statKey) {
  server_.SetClientSecret(keys.clientSecret);
  server_.SetRoleKey(keys.roleAppId, keys.roleAppKey);
}

bool DemoSdkServer::WriteFiles(const std::filesystem::path& urlFile,
                               const std::filesystem::path& pemFile) const {
  // The PEM first: a script that sees the URL may already trust the root.
  return WriteTextFile(pemFile, RootPem()) && WriteUrlFile(urlFile, Url());
}

}  // namespace tools

#pragma once

#include <filesystem>
#include <string>

#include "tests/peers/sdk_server.h"
#include "tests/peers/ws_test_authority.h"

namespace tools {

// The keys the services check signatures with; empty ones are empty keys.
struct SdkServerKeys {
  std::string statAppId;
  std::string statKey;
  std::string clientSecret;
  std::string roleAppId;
  std::string roleAppKey;
};

// The SDK test peer as a service: a root certificate made at start, the services on HTTPS at
// 127.0.0.1 under a certificate that root signs for 127.0.0.1, answering in the services' shapes.
class DemoSdkServer {
 public:
  explicit DemoSdkServer(const SdkServerKeys& keys);

  // "https://127.0.0.1:<port>".
  std::string Url() const { return server_.Url(); }
  const std::string& RootPem() const { return authority_.certificatePem(); }
  // The URL and the root's PEM, each renamed into place; false when either cannot be written.
  bool WriteFiles(const std::filesystem::path& urlFile, const std::filesystem::path& pemFile) const;
  std::size_t RequestCount() const { return server_.RequestCount(); }

 private:
  peers::WsTestAuthority authority_;
  peers::SdkServer server_;
};

}  // namespace tools

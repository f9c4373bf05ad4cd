#pragma once

#include <memory>
#include <string>
#include <vector>

namespace peers {

// A server's certificate and private key, in PEM.
struct TlsIdentity {
  std::string certificatePem;
  std::string privateKeyPem;
};

// A certificate authority made for one test run with OpenSSL: a self-signed root, and server
// identities that it signs for the names the test asks for. Nothing is trusted until a test
// adds the root to the client's trust store. Any thread.
class WsTestAuthority {
 public:
  WsTestAuthority();
  WsTestAuthority(const WsTestAuthority&) = delete;
  WsTestAuthority& operator=(const WsTestAuthority&) = delete;
  ~WsTestAuthority();

  const std::string& certificatePem() const;
  // Subject alternative names in OpenSSL's form: "DNS:localhost", "IP:127.0.0.1".
  TlsIdentity Issue(const std::vector<std::string>& subjectAltNames) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace peers

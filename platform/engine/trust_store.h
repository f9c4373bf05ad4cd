#pragma once

#include <string>
#include <vector>

namespace engine {

// The certificate authorities that TLS connections (wss:// and https://) trust: the system's own,
// plus those added here (PEM), as a device's trust store would hold them. Any thread.
class TrustStore {
 public:
  static void AddAuthority(std::string certificatePem);
  // Back to the system's authorities only.
  static void Reset();
  static std::vector<std::string> AddedAuthorities();
};

}  // namespace engine

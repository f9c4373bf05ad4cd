/*
 * Holds the added PEM certificates in one process-wide list, with each access made under its
 * mutex.
 */
#include "platform/engine/trust_store.h"

#include <mutex>

namespace engine {
namespace {

struct Authorities {
  std::mutex mutex;
  std::vector<std::string> pems;
};

Authorities& State() {
  static Authorities state;
  return state;
}

}  // namespace

void TrustStore::AddAuthority(std::string certificatePem) {
  std::lock_guard lock(State().mutex);
  State().pems.push_back(std::move(certificatePem));
}

void TrustStore::Reset() {
  std::lock_guard lock(State().mutex);
  State().pems.clear();
}

// Returns a copy made under the lock, so the caller can walk it while other threads add or reset.
std::vector<std::string> TrustStore::AddedAuthorities() {
  std::lock_guard lock(State().mutex);
  return State().pems;
}

}  // namespace engine

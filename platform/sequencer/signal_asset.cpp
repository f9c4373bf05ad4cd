/*
 * Keeps one table from name to signal that holds weak references only, so a signal dies with its
 * last outside holder.
 */
#include "platform/sequencer/signal_asset.h"

#include <map>

namespace sequencer {

std::shared_ptr<SignalAsset> SignalAsset::Named(const std::string& name) {
  static std::map<std::string, std::weak_ptr<SignalAsset>, std::less<>> signals;
  std::weak_ptr<SignalAsset>& slot = signals[name];
  std::shared_ptr<SignalAsset> signal = slot.lock();
  // An empty lock means either a new name or one whose signal has expired; both get a fresh
  // signal.
  if (!signal) {
    signal = std::make_shared<SignalAsset>(name);
    slot = signal;
  }
  return signal;
}

}  // namespace sequencer

#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/sequencer/signal_asset.h"

namespace sequencer {

// What a receiver does for one signal: listeners called in the order added.
class Reaction {
 public:
  using Listener = std::function<void()>;

  int AddListener(Listener listener);
  void RemoveListener(int id);
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // Calls a copy of the listeners, so a listener may change the reaction; stops early when
  // `proceed` (given) turns false after a listener.
  void Invoke(const std::function<bool()>& proceed = {}) const;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// Reacts to the signals of the tracks bound to it. Main thread only.
class SignalReceiver final : public engine::Behaviour {
 public:
  // Replaces the reaction of a signal already registered, in its place.
  void AddReaction(std::shared_ptr<SignalAsset> signal, Reaction reaction);
  void Remove(const SignalAsset* signal);
  // None when the signal is not registered.
  Reaction* GetReaction(const SignalAsset* signal);
  bool Has(const SignalAsset* signal) const;
  std::vector<std::shared_ptr<SignalAsset>> GetRegisteredSignals() const;

  // Runs the signal's reaction, if any, while this receiver is alive and `proceed` holds.
  void OnNotify(const SignalAsset& signal, const std::function<bool()>& proceed = {});

 private:
  std::vector<std::pair<std::shared_ptr<SignalAsset>, Reaction>> reactions_;
};

}  // namespace sequencer

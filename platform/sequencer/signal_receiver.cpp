/*
 * Stores one reaction per signal and runs its listeners when that signal arrives. OnNotify looks
 * the reaction up, copies it and hands the copy to Invoke, which asks after each listener whether
 * to go on. Signals are matched by object identity and not by name, and the reactions stay in the
 * order they were registered.
 */
#include "platform/sequencer/signal_receiver.h"

#include <algorithm>

namespace sequencer {

int Reaction::AddListener(Listener listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  // Ids start at 1 and are not reused within a reaction, so removing by an old id leaves later
  // listeners alone.
  return nextId_++;
}

void Reaction::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Reaction::Invoke(const std::function<bool()>& proceed) const {
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    listener();
    // Asked after a listener and not before the first, so the first one runs whatever `proceed`
    // would say.
    if (proceed && !proceed()) return;
  }
}

void SignalReceiver::AddReaction(std::shared_ptr<SignalAsset> signal, Reaction reaction) {
  if (!signal) return;
  if (Reaction* existing = GetReaction(signal.get())) {
    *existing = std::move(reaction);
    return;
  }
  reactions_.emplace_back(std::move(signal), std::move(reaction));
}

void SignalReceiver::Remove(const SignalAsset* signal) {
  std::erase_if(reactions_, [signal](const auto& entry) { return entry.first.get() == signal; });
}

// The result points into the vector, so it holds only until a reaction is added or removed.
Reaction* SignalReceiver::GetReaction(const SignalAsset* signal) {
  for (auto& [registered, reaction] : reactions_) {
    if (registered.get() == signal) return &reaction;
  }
  return nullptr;
}

bool SignalReceiver::Has(const SignalAsset* signal) const {
  return std::any_of(reactions_.begin(), reactions_.end(),
                     [signal](const auto& entry) { return entry.first.get() == signal; });
}

std::vector<std::shared_ptr<SignalAsset>> SignalReceiver::GetRegisteredSignals() const {
  std::vector<std::shared_ptr<SignalAsset>> signals;
  for (const auto& [signal, reaction] : reactions_) signals.push_back(signal);
  return signals;
}

void SignalReceiver::OnNotify(const SignalAsset& signal, const std::function<bool()>& proceed) {
  const Reaction* reaction = GetReaction(&signal);
  if (reaction == nullptr) return;
  // The reaction is copied: a listener may remove it or destroy this receiver.
  const Reaction copy = *reaction;
  // destroyed() is tested first, so the caller's `proceed` is not asked once a listener has
  // destroyed the receiver.
  copy.Invoke([this, &proceed] { return !destroyed() && (!proceed || proceed()); });
}

}  // namespace sequencer

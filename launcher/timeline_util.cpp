#include "launcher/timeline_util.h"

#include "platform/engine/game_object.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/signal_receiver.h"

namespace Mox::Dravel {

void TimelineUtil::RegisterSignalCallback(sequencer::Director* director,
                                          const ActionString& callback) {
  if (!engine::Alive(director)) return;
  engine::GameObject* object = director->gameObject();
  auto* receiver = object->GetComponent<sequencer::SignalReceiver>();
  if (receiver == nullptr) receiver = object->AddComponent<sequencer::SignalReceiver>();
  // A copy: each signal is removed and added again at the end, which the walk must not revisit.
  for (const auto& signal : receiver->GetRegisteredSignals()) {
    sequencer::Reaction reaction;
    reaction.AddListener([callback, name = signal->name()] {
      if (callback) callback(name);
    });
    if (receiver->Has(signal.get())) receiver->Remove(signal.get());
    receiver->AddReaction(signal, std::move(reaction));
  }
}

}  // namespace Mox::Dravel

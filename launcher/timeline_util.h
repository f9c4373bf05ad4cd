#pragma once

#include <string_view>

#include "core/framework_delegates.h"

namespace sequencer {
class Director;
}  // namespace sequencer

namespace Mox::Dravel {

// Wires a director's signals to a script callback. Main thread only.
class TimelineUtil {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.TimelineUtil";

  // Every signal already registered on the signal receiver of the director's object (one is
  // added when missing) gets one reaction that calls `callback` with the signal's name, in
  // place of its old one. A receiver just added has no signals, so nothing is wired then.
  // Nothing for none.
  static void RegisterSignalCallback(sequencer::Director* director, const ActionString& callback);
};

}  // namespace Mox::Dravel

/*
 * Holds the clipboard text in one process-wide string; a mutex guards each access and readers get
 * a copy.
 */
#include "platform/engine/clipboard.h"

#include <mutex>
#include <utility>

namespace engine {
namespace {

struct ClipboardState {
  std::mutex mutex;
  std::string text;
};

ClipboardState& state() {
  static ClipboardState instance;
  return instance;
}

}  // namespace

std::string Clipboard::systemCopyBuffer() {
  std::lock_guard lock(state().mutex);
  return state().text;
}

void Clipboard::SetSystemCopyBuffer(std::string text) {
  std::lock_guard lock(state().mutex);
  state().text = std::move(text);
}

void Clipboard::Reset() {
  // Takes no lock here: the setter locks, and the mutex is not recursive.
  SetSystemCopyBuffer({});
}

}  // namespace engine

/*
 * Runs the GUI pass over one shared state. Behaviours join on waking and clicks wait in a queue;
 * RunPass takes the queue over and calls each OnGUI, and the Button calls made there record
 * themselves and test the clicks.
 */
#include "platform/engine/gui.h"

#include <algorithm>
#include <exception>

#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace engine {
namespace {

struct GuiState {
  std::vector<Ref<GuiBehaviour>> behaviours;
  std::vector<Vector2> queuedClicks;
  std::vector<Vector2> passClicks;
  std::vector<GUI::DrawnButton> drawn;
};

GuiState& state() {
  static GuiState s;
  return s;
}

}  // namespace

void GuiBehaviour::Awake() {
  GUI::Join(this);
}

// Does not use a click up, so overlapping buttons can both be pressed by the same one.
bool GUI::Button(const Rect& rect, const std::string& label) {
  GuiState& s = state();
  s.drawn.push_back({rect, label});
  return std::any_of(s.passClicks.begin(), s.passClicks.end(),
                     [&rect](Vector2 click) { return rect.Contains(click); });
}

void GUI::InjectClick(Vector2 position) {
  state().queuedClicks.push_back(position);
}

const std::vector<GUI::DrawnButton>& GUI::drawnButtons() {
  return state().drawn;
}

void GUI::RunPass() {
  GuiState& s = state();
  // Comes before the empty check, so a list of destroyed behaviours counts as empty.
  std::erase_if(s.behaviours, [](const Ref<GuiBehaviour>& b) { return !b; });
  s.drawn.clear();
  if (s.behaviours.empty()) {
    // Nothing draws, so nothing is under a click.
    s.queuedClicks.clear();
    return;
  }
  // Clicks injected from within an OnGUI land in the emptied queue and wait for the next pass.
  s.passClicks.swap(s.queuedClicks);
  s.queuedClicks.clear();
  // A copy: a handler may add or destroy drawing behaviours.
  const std::vector<Ref<GuiBehaviour>> behaviours = s.behaviours;
  for (const Ref<GuiBehaviour>& behaviour : behaviours) {
    GuiBehaviour* b = behaviour.get();
    // Tested at its turn, because an earlier handler may have destroyed or disabled it.
    if (b == nullptr || !b->isActiveAndEnabled()) continue;
    try {
      b->OnGUI();
    } catch (const std::exception& error) {
      Debug::LogException(error, b);
    }
  }
  s.passClicks.clear();
}

void GUI::Reset() {
  state() = GuiState();
}

void GUI::Join(GuiBehaviour* behaviour) {
  state().behaviours.emplace_back(behaviour);
}

}  // namespace engine

/*
 * Carries a delayed pause from one listed director to the next through a shared counter.
 */
#include "effects/vexel_preview_util.h"

namespace Vexel {

void VexelPreviewUtil::Update() {
  for (const engine::Ref<sequencer::Director>& listed : effectList) {
    ++frameId;
    sequencer::Director* parent = parentEffect.get();
    sequencer::Director* director = listed.get();
    if (parent == nullptr || parent->state() != sequencer::PlayState::Paused) continue;
    if (director == nullptr) continue;
    // Comes before the state check, so a director paused here does not set the next pause.
    if (frameId == pauseFrameId) director->Pause();
    if (director->state() == sequencer::PlayState::Playing) pauseFrameId = frameId + 1;
  }
}

}  // namespace Vexel

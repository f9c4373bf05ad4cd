#pragma once

#include "platform/engine/object.h"
#include "platform/sequencer/frame_info.h"

namespace sequencer {

class ClipInstance;

// What a clip does while its director plays it. The director calls these on the main thread,
// inside its evaluation; each may stop, pause or destroy the director (see director.h). The base
// does nothing.
class ClipBehaviour {
 public:
  virtual ~ClipBehaviour() = default;

  // When the director builds its graph, before any graph start.
  virtual void OnCreate(ClipInstance& /*clip*/) {}
  // When the graph is torn down, after the graph stop.
  virtual void OnDestroy(ClipInstance& /*clip*/) {}
  virtual void OnGraphStart(ClipInstance& /*clip*/) {}
  virtual void OnGraphStop(ClipInstance& /*clip*/) {}
  // The playhead entered the clip (or the director resumed on it).
  virtual void OnPlay(ClipInstance& /*clip*/, const FrameInfo& /*info*/) {}
  // The playhead left the clip (play state Playing), or the director paused or stopped on it
  // (play state Paused).
  virtual void OnPause(ClipInstance& /*clip*/, const FrameInfo& /*info*/) {}
  // Every evaluation while the clip is active, before any process step of that evaluation.
  virtual void PrepareFrame(ClipInstance& /*clip*/, const FrameInfo& /*info*/) {}
  // Every evaluation while the clip is active, with the object its track is bound to (or null).
  virtual void ProcessFrame(ClipInstance& /*clip*/, const FrameInfo& /*info*/,
                            engine::Object* /*bound*/) {}
};

}  // namespace sequencer

#pragma once

#include "effects/timeline_track_type.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace Vexel {

// One end value of an effect: the value the track's target is given once the clip has ended.
struct ClipGoDestStruct {
  engine::Ref<engine::GameObject> go;
  float endTime = 0;
  engine::Vector3 dest;
  TimelineTrackType timelineTrackType = TimelineTrackType::activation;
};

}  // namespace Vexel

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/timeline_track_type.h"
#include "platform/engine/math.h"

namespace Vexel {

// One clip of a described track: when it ends and the value its target is given then.
struct TrackClipStruct {
  std::string clipName;
  float endTime = 0;
  engine::Vector3 dest;
};

// One driven track of an effect: the output it binds, the object under the effect's object it
// drives, its kind and the start value put on that object before playing. "lmkUrl",
// "particleName" and "animationCurve" are authoring data: the first two are kept, the curve is
// skipped whatever its form.
struct TrackInfoStruct {
  std::string trackName;
  std::string gameObjectName;
  std::string lmkUrl;
  std::string particleName;
  TimelineTrackType timelineTrackType = TimelineTrackType::activation;
  engine::Vector3 start;
  std::vector<TrackClipStruct> trackClipStructs;
};

// An effect description: which sequence asset plays, how it wraps, and what each track drives.
struct EffectStruct {
  std::string pkgPath;
  std::string pkgName;
  std::string pkgItemName;
  std::string gameObjectName;
  std::string timelineName;
  // Director wrap mode: 0 hold, 1 loop, 2 none.
  int mode = 0;
  std::vector<TrackInfoStruct> trackInfoList;
};

// A description as read, or the reason it could not be.
struct EffectStructReading {
  std::optional<EffectStruct> effect;
  std::string error;
};

// Reads a description the way the plain-record serialiser does: keys that are missing or null
// keep their defaults, unknown keys and scalars of another kind are passed over. Text that is
// not a JSON object, or a list or record of another JSON kind, is a failure naming where.
EffectStructReading ReadEffectStruct(std::string_view json);

}  // namespace Vexel

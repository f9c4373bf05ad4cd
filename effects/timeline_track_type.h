#pragma once

#include <cstdint>

namespace Vexel {

// The kind of an effect track: which binding handle serves it and what its description entry's
// "start" and "dest" mean. Descriptions carry the integer; values outside 0 to 15 stay as read.
enum class TimelineTrackType : std::int32_t {
  activation = 0,
  animation = 1,
  audio = 2,
  control = 3,
  signal = 4,
  refEffect = 5,
  particle = 6,
  alpha = 7,
  size = 8,
  skew = 9,
  color = 10,
  position = 11,
  scale = 12,
  rotation = 13,
  moveToDest = 14,
  playableControl = 15,
};

}  // namespace Vexel

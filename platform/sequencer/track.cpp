/*
 * Places a marker by binary search behind those with the same or an earlier time: with times 1, 2,
 * 2, 3, another 2 goes in at index 3.
 */
#include "platform/sequencer/track.h"

#include <algorithm>

namespace sequencer {

void Track::AddMarker(Marker marker) {
  const auto place =
      std::upper_bound(markers_.begin(), markers_.end(), marker.time,
                       [](double time, const Marker& other) { return time < other.time; });
  markers_.insert(place, std::move(marker));
}

}  // namespace sequencer

/*
 * Keeps one list of volumes, which construction appends to and destruction erases from. A volume
 * already marked destroyed can still be listed, so allVolumes filters those out.
 */
#include "platform/render/volume.h"

#include <algorithm>

namespace render {
namespace {

std::vector<Volume*>& Volumes() {
  static std::vector<Volume*> volumes;
  return volumes;
}

}  // namespace

Volume::Volume() {
  Volumes().push_back(this);
}

Volume::~Volume() {
  std::erase(Volumes(), this);
}

std::vector<Volume*> Volume::allVolumes() {
  std::vector<Volume*> live;
  for (Volume* volume : Volumes()) {
    if (!volume->destroyed()) live.push_back(volume);
  }
  return live;
}

void Volume::SetWeight(float weight) {
  weight_ = std::clamp(weight, 0.0f, 1.0f);
}

}  // namespace render

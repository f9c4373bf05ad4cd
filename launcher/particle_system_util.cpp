#include "launcher/particle_system_util.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/particle_system.h"

namespace Mox::Dravel {
namespace {

float Channel(std::uint32_t color, int shift) {
  return static_cast<float>((color >> shift) & 0xFFu) / 255.0f;
}

// The byte a colour channel is kept as: nearbyint rounds halves to even in the default mode.
float AsByte(float channel) {
  return std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

}  // namespace

void ParticleSystemUtil::SetStartColor(engine::ParticleSystem* particle, std::uint32_t color,
                                       bool alphaBool) {
  if (particle == nullptr) throw std::invalid_argument("SetStartColor: no particle system");
  const float alpha = alphaBool ? Channel(color, 24) : AsByte(particle->startColor().a);
  particle->SetStartColor({Channel(color, 0), Channel(color, 8), Channel(color, 16), alpha});
}

}  // namespace Mox::Dravel

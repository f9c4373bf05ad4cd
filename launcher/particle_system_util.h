#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace Mox::Dravel {

// Particle settings that scripts set in packed form. Main thread only.
class ParticleSystemUtil {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.ParticleSystemUtil";

  // The start colour becomes red bits 0-7, green 8-15, blue 16-23 (each / 255), and alpha bits
  // 24-31 / 255 when alphaBool; otherwise the current alpha stays, as the byte it stores (clamped
  // to 0..1, rounded to the nearest, halves to even). Throws std::invalid_argument for none.
  static void SetStartColor(engine::ParticleSystem* particle, std::uint32_t color, bool alphaBool);
};

}  // namespace Mox::Dravel

#pragma once

namespace Tools::ParticleEffectProfiler {

// Where the editor-side particle profiling tool keeps its temporary data; nothing here reads it.
struct PathConfig {
  static constexpr const char* texTempPath =
      "/Assets/Scripts/Tools/ParticleEffectProfiler/temp/textureData.txt";
};

}  // namespace Tools::ParticleEffectProfiler

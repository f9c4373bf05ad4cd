/*
 * Registers a particle track, its clip asset and ParticleBehaviour with the reflection registry,
 * each under a full name with its base class and a default constructor.
 */
#include "effects/particle_control_track.h"

#include "effects/particle_behaviour.h"
#include "effects/particle_control_asset.h"
#include "platform/engine/engine_types.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterParticleControlTrack(reflect::Registry& registry) {
  reflect::Class<ParticleControlTrack>("Vexel.ParticleControlTrack", registry)
      .Base<sequencer::Track>()
      .Constructor<>();
  // The strings given to Field are the keys of a clip's "fields" object in sequence JSON, so
  // renaming one breaks the sequences that already use it, even though the code still compiles.
  reflect::Class<ParticleControlAsset>("Vexel.ParticleControlAsset", registry)
      .Base<sequencer::ClipAsset>()
      .Constructor<>()
      .Field("particleRandomSeed", &ParticleControlAsset::particleRandomSeed)
      .Field("transform", &ParticleControlAsset::transform)
      .Field("particleName", &ParticleControlAsset::particleName)
      .Field("pos", &ParticleControlAsset::pos);
  reflect::Class<ParticleBehaviour>("Vexel.ParticleBehaviour", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("shareMaterialBool", &ParticleBehaviour::shareMaterialBool);
}

}  // namespace Vexel

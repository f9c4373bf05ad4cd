/*
 * Prepares the target of a particle or move-to track and binds it to the track's name on the
 * effect unit. Both handles look the target up first and share PrepareParticles; the move-to
 * handle adds a curve before it binds.
 */
#include "effects/particle_track_handles.h"

#include "effects/move_to_curve.h"
#include "effects/particle_behaviour.h"
#include "effects/vexel_unit.h"
#include "platform/engine/sorting_group.h"

namespace Vexel {
namespace {

// The target's particle behaviour and sorting group, sorted once.
void PrepareParticles(engine::GameObject* target) {
  // Components already on the target are kept, so several tracks with one target share them.
  // Sorting comes last, when both are in place.
  auto* behaviour = target->GetOrAddComponent<ParticleBehaviour>();
  target->GetOrAddComponent<engine::SortingGroup>();
  behaviour->HandleSort();
}

}  // namespace

void ParticleTrackHandle::CreateAsset(const TrackInfoStruct& infoStruct,
                                      const std::string& effectName, VexelUnit* unit,
                                      VexelUnit* /*rootUnit*/, engine::GameObject* go,
                                      VexelBehaviour* /*vexelBehaviour*/,
                                      const EffectStruct& /*effectStruct*/,
                                      const Mox::Dravel::SignalReceiveCallback& /*signal*/,
                                      VexelUnit* /*parentUnit*/) {
  engine::GameObject* target = TargetOf(infoStruct, go, effectName);
  // Without a target the track is left unbound, and no component is added anywhere.
  if (target == nullptr) return;
  PrepareParticles(target);
  unit->SetBinding(infoStruct.trackName, target);
}

void MoveToDestHandle::CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                                   VexelUnit* unit, VexelUnit* /*rootUnit*/, engine::GameObject* go,
                                   VexelBehaviour* /*vexelBehaviour*/,
                                   const EffectStruct& /*effectStruct*/,
                                   const Mox::Dravel::SignalReceiveCallback& /*signal*/,
                                   VexelUnit* /*parentUnit*/) {
  engine::GameObject* target = TargetOf(infoStruct, go, effectName);
  if (target == nullptr) return;
  PrepareParticles(target);
  // Added before the binding, so the bound target already holds its curve.
  target->GetOrAddComponent<MoveToCurve>();
  unit->SetBinding(infoStruct.trackName, target);
}

}  // namespace Vexel

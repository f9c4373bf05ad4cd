/*
 * Finds or loads a particle copy under a track's target and plays it. ProcessFrame looks for a
 * child with the particle's name; if there is none, it requests a copy once, and PlaceCopy later
 * registers, scales and parents it under that same name. A following frame then finds the child
 * and starts it. Simulate advances the found system by hand in bounded steps, and UIScale converts
 * the target's scale to stage units.
 */
#include "effects/particle_control_behaviour.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "effects/particle_behaviour.h"
#include "effects/vexel_behaviour.h"
#include "effects/vexel_unit.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/sequencer/graph.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_content_scaler.h"

namespace Vexel {
namespace {

// What a copy needs when it arrives: handles that read as none once their object is gone and
// plain values. The clip behaviour itself may be freed with its graph by then.
struct Arrival {
  // Only tested for being alive: once the director is gone, an arriving copy is destroyed instead
  // of placed.
  engine::Ref<sequencer::Director> director;
  // Leads to the unit that registers the copy and supplies the material sharing flag.
  engine::Ref<VexelBehaviour> effectObject;
  engine::Ref<engine::GameObject> target;
  std::string particleName;
  engine::Vector3 pos;
};

std::optional<engine::Vector3> StageUIScale(engine::Vector3 scale) {
  const engine::Camera* camera = Loomkit::Stage::inst().camera();
  // Without a camera there is no scale to compute, and the copy keeps the one it was created with.
  if (camera == nullptr) return std::nullopt;
  return ParticleControlBehaviour::UIScale(scale, Loomkit::UIContentScaler::adapterScale,
                                           Loomkit::GRoot::inst().height(),
                                           camera->orthographicSize());
}

void PlaceCopy(engine::GameObject* copy, const Arrival& arrival) {
  if (!engine::Alive(copy)) return;
  engine::GameObject* target = arrival.target.get();
  VexelBehaviour* effectObject = arrival.effectObject.get();
  VexelUnit* unit = effectObject != nullptr ? effectObject->vexelUnit() : nullptr;
  // hasInit guards a single behaviour only, so two clips with the same particle name can each
  // request a copy. The second to arrive finds the name registered and is destroyed.
  if (!arrival.director || target == nullptr || unit == nullptr ||
      unit->ParticleIsAdd(arrival.particleName)) {
    engine::Destroy(copy);
    return;
  }
  unit->AddParticleGo(arrival.particleName, copy);
  engine::Transform* placed = copy->transform();
  if (std::optional<engine::Vector3> scale = StageUIScale(target->transform()->lossyScale())) {
    placed->SetLocalScale(*scale);
  }
  // Passing false keeps the local values, so the scale set above is not recalculated against the
  // new parent.
  placed->SetParent(target->transform(), false);
  placed->SetLocalPosition(arrival.pos);
  placed->SetLocalRotation(engine::Quaternion::identity());
  // ProcessFrame searches by this name; under any other, the copy would never be found or played.
  copy->SetName(arrival.particleName);
  auto* behaviour = target->GetOrAddComponent<ParticleBehaviour>();
  // This must precede the addMaterial calls below, which read the flag to choose between shared
  // material and own copy. Copies under one target use the same ParticleBehaviour, so the flag
  // also applies to whatever is added later.
  behaviour->shareMaterialBool = effectObject->shareMaterialBool;
  // The choice mirrors InternalUpdate, which walks materials while playing and renderers
  // otherwise.
  const bool playing = engine::Application::isPlaying();
  for (engine::ParticleSystem* system : copy->GetComponentsInChildren<engine::ParticleSystem>()) {
    if (playing) {
      behaviour->addMaterial(system->renderer());
    } else {
      behaviour->addRenderer(system->renderer());
    }
  }
}

}  // namespace

void ParticleControlBehaviour::OnDestroy(sequencer::ClipInstance& /*clip*/) {
  ClearRef();
}

void ParticleControlBehaviour::OnPlay(sequencer::ClipInstance& /*clip*/,
                                      const sequencer::FrameInfo& /*info*/) {
  // The animator is known only after ProcessFrame has found the copy, so a play before that does
  // nothing here.
  if (engine::Animator* animator = cacheAnimator.get()) animator->Play(particleName);
}

void ParticleControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                            const sequencer::FrameInfo& /*info*/,
                                            engine::Object* bound) {
  if (!playableDirector) playableDirector = clip.graph().resolver();
  // Once the system is found, later frames stop here, so playback is not restarted every frame. If
  // the system is destroyed, the handle reads as none and the search resumes.
  if (particleSystem) return;
  auto* target = dynamic_cast<engine::GameObject*>(bound);
  if (!engine::Alive(target) || particleName.empty()) return;
  // The child may come from this clip's request or from another clip with the same name; either is
  // adopted without loading again.
  if (engine::Transform* child = target->transform()->Find(particleName)) {
    particleSystem = child->gameObject()->GetComponentInChildren<engine::ParticleSystem>();
    cacheAnimator = child->gameObject()->GetComponentInChildren<engine::Animator>();
  } else if (!hasInit) {
    // Set before the request, so frames that pass while the copy is loading do not ask for more.
    hasInit = true;
    RequestCopy(target);
  }
  if (engine::Animator* animator = cacheAnimator.get()) animator->Play(particleName);
  if (engine::ParticleSystem* system = particleSystem.get();
      system != nullptr && engine::Application::isPlaying()) {
    system->Play();
  }
}

void ParticleControlBehaviour::RequestCopy(engine::GameObject* target) {
  Arrival arrival{playableDirector, nullptr, target, particleName, pos};
  if (sequencer::Director* director = playableDirector.get()) {
    // With no director or no VexelBehaviour this stays null, and PlaceCopy then destroys the copy.
    arrival.effectObject = director->gameObject()->GetComponent<VexelBehaviour>();
  }
  std::optional<std::string> key = TemplateKeyOrLog("ParticleControlBehaviour", particleName);
  // hasInit is already set, so a name without a template is reported once and not on each frame.
  if (!key) return;
  AddRef(*key);
  // The callback owns its arrival data and does not capture this, so it can run after the
  // behaviour is freed.
  Mox::Dravel::AssetManager::Instance().InstantiateAsync(
      *key, [arrival = std::move(arrival)](engine::GameObject* copy) { PlaceCopy(copy, arrival); });
}

void ParticleControlBehaviour::Simulate(float time, bool restart) {
  if (engine::ParticleSystem* system = particleSystem.get()) {
    SimulateInSteps(*system, time, restart, engine::Time::maximumDeltaTime());
  }
}

void ParticleControlBehaviour::SimulateInSteps(engine::ParticleSystem& system, float time,
                                               bool restart, float maximumDelta) {
  // A step of 0 or an infinite time would never let the loop below finish; the negated comparison
  // also rejects a step that is not a number.
  if (!(maximumDelta > 0) || !std::isfinite(time)) return;
  // Rewinds with a zero-length step. The steps after it pass false for restart, so they add up
  // instead of each starting over.
  if (restart) system.Simulate(0, true, true, false);
  // With time 0.25 and a maximum of 0.1, this runs two steps of 0.1 and leaves about 0.05 for the
  // last call. A time equal to the maximum skips the loop and runs as one step.
  while (time > maximumDelta) {
    system.Simulate(maximumDelta, true, false, false);
    time -= maximumDelta;
  }
  if (time > 0) system.Simulate(time, true, false, false);
}

std::optional<engine::Vector3> ParticleControlBehaviour::UIScale(engine::Vector3 scale,
                                                                 float adapterScale,
                                                                 float rootHeight,
                                                                 float orthographicSize) {
  // Any of them at 0 or below made the scale infinite or not a number.
  if (!(adapterScale > 0) || !(rootHeight > 0) || !(orthographicSize > 0)) return std::nullopt;
  // An orthographic size is half the visible height, so this is root height per world unit: 1080
  // with size 5 gives 108.
  const float h = rootHeight / (2 * orthographicSize);
  // A scale of 2 with an adapter scale of 0.5 becomes 4, then is multiplied by kUnitHeight and
  // divided by h.
  const float x = scale.x / adapterScale * kUnitHeight / h;
  const float y = scale.y / adapterScale * kUnitHeight / h;
  // Depth takes the x result; the z of the incoming scale is not used.
  return engine::Vector3{x, y, x};
}

}  // namespace Vexel

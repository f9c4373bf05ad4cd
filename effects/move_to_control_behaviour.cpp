/*
 * Plays a move-to clip. The first frame that finds the bound curve hands it the start and
 * destination lists and adopts or requests the copies; that frame and later ones pass the curve
 * the fraction of time done. Requested copies arrive asynchronously, and PlaceCopy hangs them
 * under the target and adds them to the curve. Each request takes one template reference, and
 * destroying the clip instance lands the copies and gives the references back.
 */
#include "effects/move_to_control_behaviour.h"

#include <algorithm>
#include <optional>

#include "assets/asset_manager.h"
#include "effects/particle_behaviour.h"
#include "effects/vexel_behaviour.h"
#include "effects/vexel_unit.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/particle_system.h"
#include "platform/sequencer/graph.h"
#include "ui/toolkit/ui_content_scaler.h"

namespace Vexel {
namespace {

// What a copy needs when it arrives: handles that read as none once their object is gone and
// plain values. The clip behaviour itself may be freed with its graph by then.
struct Arrival {
  engine::Ref<engine::GameObject> parent;
  engine::Ref<MoveToCurve> curve;
  engine::Ref<VexelBehaviour> effectObject;
  std::string copyName;
  int index = 0;
};

void PlaceCopy(engine::GameObject* copy, const Arrival& arrival) {
  if (!engine::Alive(copy)) return;
  engine::GameObject* parent = arrival.parent.get();
  if (parent == nullptr) {
    // With its target gone the copy would stay in the scene without a parent, so it is destroyed.
    engine::Destroy(copy);
    return;
  }
  // An adapter scale of 0 or below made the scale infinite or not a number.
  if (const float a = Loomkit::UIContentScaler::adapterScale; a > 0) {
    // z is taken from x: a parent scale of (2, 3, 1) over an adapter scale of 2 gives (1, 1.5, 1).
    const engine::Vector3 s = parent->transform()->lossyScale();
    copy->transform()->SetLocalScale({s.x / a, s.y / a, s.x / a});
  }
  // false keeps the local scale set above; keeping the world pose would recompute it.
  copy->transform()->SetParent(parent->transform(), false);
  // The name is what createObjects searches for when a later clip adopts the copy.
  copy->SetName(arrival.copyName);
  auto* behaviour = parent->GetOrAddComponent<ParticleBehaviour>();
  for (engine::ParticleSystem* system : copy->GetComponentsInChildren<engine::ParticleSystem>()) {
    behaviour->addMaterial(system->renderer());
  }
  // A target without an effect component or unit skips the registration, and its copy still joins
  // the curve below.
  if (VexelBehaviour* effectObject = arrival.effectObject.get()) {
    if (VexelUnit* unit = effectObject->vexelUnit()) unit->AddParticleGo(arrival.copyName, copy);
  }
  if (MoveToCurve* curve = arrival.curve.get()) curve->addMoveObject(copy, arrival.index);
}

}  // namespace

MoveToControlBehaviour::MoveToControlBehaviour(
    engine::Transform* transform, std::vector<engine::Ref<engine::Transform>> startPosList,
    std::vector<engine::Ref<engine::Transform>> destPosList)
    : transform(transform),
      prefabName(transform != nullptr ? transform->name() : ""),
      startPosList(std::move(startPosList)),
      destPosList(std::move(destPosList)) {}

void MoveToControlBehaviour::FindDirector(const sequencer::ClipInstance& clip) {
  playableDirector = clip.graph().resolver();
  // This is the time of the first play, not the clip's authored start: a clip over 0.5 to 1.5
  // entered at 1 counts from 1, so at 1.25 it is a quarter done.
  if (sequencer::Director* director = playableDirector.get()) startTime = director->time();
  duration = clip.duration();
}

void MoveToControlBehaviour::OnPlay(sequencer::ClipInstance& clip,
                                    const sequencer::FrameInfo& /*info*/) {
  // Playing again after a pause keeps the first start time, so the movement goes on where it was.
  if (!playableDirector) FindDirector(clip);
}

void MoveToControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                          const sequencer::FrameInfo& /*info*/,
                                          engine::Object* bound) {
  if (hasInitList.size() != startPosList.size()) hasInitList.assign(startPosList.size(), false);
  if (!moveToDestCurve) {
    // The binding may be the curve itself or a game object carrying one. Until one is found, the
    // search repeats every frame.
    moveToDestCurve = dynamic_cast<MoveToCurve*>(bound);
    if (!moveToDestCurve) {
      if (auto* object = dynamic_cast<engine::GameObject*>(bound); engine::Alive(object)) {
        moveToDestCurve = object->GetComponent<MoveToCurve>();
      }
    }
    if (MoveToCurve* curve = moveToDestCurve.get()) {
      // init must come first: it starts a fresh mover list, and createObjects adds adopted copies
      // to that list at once.
      curve->init(startPosList, destPosList);
      createObjects(curve->gameObject());
    }
  }
  if (!playableDirector) FindDirector(clip);
  MoveToCurve* curve = moveToDestCurve.get();
  const sequencer::Director* director = playableDirector.get();
  if (curve == nullptr || director == nullptr || !engine::Alive(curve->gameObject())) return;
  curve->moveToDest(Fraction(std::min(director->time() - startTime, duration), duration));
}

double MoveToControlBehaviour::Fraction(double elapsed, double duration) {
  // A clip without length is done at once (its fraction was not a number).
  if (!(duration > 0)) return 1;
  return std::min(elapsed / duration, 1.0);
}

void MoveToControlBehaviour::createObjects(engine::GameObject* parentGo) {
  MoveToCurve* curve = moveToDestCurve.get();
  if (!engine::Alive(parentGo) || curve == nullptr) return;
  if (hasInitList.size() != startPosList.size()) hasInitList.assign(startPosList.size(), false);
  const engine::Ref<VexelBehaviour> effectObject = parentGo->GetComponent<VexelBehaviour>();
  // The key is looked up at the first missing copy and then kept, failed or not, so an unusable
  // template name logs one error instead of one per start object.
  std::optional<std::string> key;
  bool keyTaken = false;
  for (std::size_t i = 0; i < startPosList.size(); ++i) {
    const std::string copyName = engine::Format(kCopyName, prefabName, i);
    if (engine::Transform* child = parentGo->transform()->Find(copyName)) {
      curve->addMoveObject(child->gameObject(), static_cast<int>(i));
      if (auto* system = child->gameObject()->GetComponentInChildren<engine::ParticleSystem>()) {
        system->Play();
      }
      continue;
    }
    // Already requested and not there yet; a second request would make a duplicate.
    if (hasInitList[i]) continue;
    hasInitList[i] = true;
    if (!keyTaken) {
      keyTaken = true;
      key = TemplateKeyOrLog("MoveToControlBehaviour", prefabName);
    }
    if (!key) continue;
    // One reference per requested copy, so three start objects without copies count 3 until
    // ClearRef.
    AddRef(*key);
    // The callback captures an Arrival by value and not `this`, since the copy may arrive after
    // the behaviour has been freed.
    Mox::Dravel::AssetManager::Instance().InstantiateAsync(
        *key,
        [arrival = Arrival{parentGo, moveToDestCurve, effectObject, copyName, static_cast<int>(i)}](
            engine::GameObject* copy) { PlaceCopy(copy, arrival); });
  }
}

void MoveToControlBehaviour::OnPause(sequencer::ClipInstance& clip,
                                     const sequencer::FrameInfo& /*info*/) {
  const sequencer::Director* director = playableDirector.get();
  if (director == nullptr) return;
  duration = clip.duration();
  MoveToCurve* curve = moveToDestCurve.get();
  // Started at 0 and paused at 1, a clip of 1.04 s gives -0.04 and lands its copies, while one of
  // 1.06 s gives -0.06 and leaves them on their way.
  if (director->time() - duration - startTime >= kEndSnap && curve != nullptr) curve->setDests();
}

void MoveToControlBehaviour::OnDestroy(sequencer::ClipInstance& /*clip*/) {
  // Lands the copies whatever the time is. They stay under the target; just the template
  // references are released.
  if (MoveToCurve* curve = moveToDestCurve.get()) curve->setDests();
  ClearRef();
}

}  // namespace Vexel

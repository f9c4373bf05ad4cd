/*
 * Models a particle emitter as a clock: while it plays, Update adds frame time to the emitting
 * time, and the particle count is worked out from that time whenever it is asked for. Public
 * controls record the call on the system they were called on, then apply the change to each system
 * that Affected gathers. The per-system steps do not record or spread further, so a system reached
 * by two routes is handled once.
 */
#include "platform/engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/format.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/renderer.h"
#include "platform/engine/time.h"

namespace engine {
namespace {

const char* Flag(bool value) {
  return value ? "true" : "false";
}

}  // namespace

void ParticleSystem::Awake() {
  // Get-or-add, so an object that already has a renderer does not gain a second one.
  gameObject()->GetOrAddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::Start() {
  // Starts this system alone and leaves no entry in calls(). If Play came earlier, PlayOne does
  // nothing.
  if (playOnAwake_) PlayOne();
}

void ParticleSystem::Update() {
  if (playing_) Advance(Time::deltaTime());
}

std::vector<ParticleSystem*> ParticleSystem::Affected(bool withChildren) {
  std::vector<ParticleSystem*> systems{this};
  auto add = [&systems](ParticleSystem* system) {
    if (Alive(system) && std::find(systems.begin(), systems.end(), system) == systems.end()) {
      systems.push_back(system);
    }
  };
  // The list grows while it is walked, so sub-emitters of sub-emitters are reached too. An index
  // is used because push_back may move the storage, and the duplicate check in add ends the walk
  // when systems refer to each other in a circle.
  for (std::size_t i = 0; i < systems.size(); ++i) {
    for (const Ref<ParticleSystem>& sub : systems[i]->subEmitters_) add(sub.get());
  }
  if (withChildren) {
    for (ParticleSystem* child : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
      add(child);
    }
  }
  return systems;
}

void ParticleSystem::Play(bool withChildren) {
  Record(Format("Play({0})", Flag(withChildren)));
  for (ParticleSystem* system : Affected(withChildren)) system->PlayOne();
}

void ParticleSystem::PlayOne() {
  // A system already playing keeps its seed. Emitting time is not reset here, so playing after a
  // plain Stop carries on from the earlier count.
  if (playing_) return;
  if (useAutoRandomSeed_) {
    randomSeed_ = static_cast<std::uint32_t>(Random::Range(0, std::numeric_limits<int>::max()));
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  const bool clear = behavior == ParticleSystemStopBehavior::StopEmittingAndClear;
  Record(Format("Stop({0}, {1})", Flag(withChildren),
                clear ? "StopEmittingAndClear" : "StopEmitting"));
  for (ParticleSystem* system : Affected(withChildren)) system->StopOne(behavior);
}

void ParticleSystem::StopOne(ParticleSystemStopBehavior behavior) {
  playing_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) emittingTime_ = 0;
}

void ParticleSystem::Clear(bool withChildren) {
  Record(Format("Clear({0})", Flag(withChildren)));
  for (ParticleSystem* system : Affected(withChildren)) system->emittingTime_ = 0;
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart, bool fixedTimeStep) {
  Record(Format("Simulate({0}, {1}, {2}, {3})", seconds, Flag(withChildren), Flag(restart),
                Flag(fixedTimeStep)));
  for (ParticleSystem* system : Affected(withChildren)) {
    if (restart) system->emittingTime_ = 0;
    system->Advance(seconds);
    system->playing_ = false;
  }
}

// Negative steps count as 0. Without looping, time is capped at the duration: at rate 10 and
// duration 5, a step of 8 seconds leaves 5 seconds and 50 particles.
void ParticleSystem::Advance(double seconds) {
  emittingTime_ += std::max(0.0, seconds);
  if (!main.loop) emittingTime_ = std::min(emittingTime_, double(duration_));
}

bool ParticleSystem::isEmitting() const {
  return playing_ && (main.loop || emittingTime_ < duration_);
}

// Derived from the current rate, so changing the rate also changes the count for time already
// passed. At rate 10, 0.25 seconds gives 2.5, counted as 2.
int ParticleSystem::particleCount() const {
  return static_cast<int>(std::floor(double(emissionRate_) * emittingTime_));
}

void ParticleSystem::AddSubEmitter(ParticleSystem* system) {
  if (Alive(system) && system != this) subEmitters_.emplace_back(system);
}

void ParticleSystem::RemoveSubEmitter(int index) {
  // Erasing moves later sub-emitters down by one index. Destroyed ones stay in the list until
  // removed, so they still count and hold their index.
  if (index >= 0 && index < subEmittersCount()) subEmitters_.erase(subEmitters_.begin() + index);
}

ParticleSystem* ParticleSystem::GetSubEmitterSystem(int index) const {
  if (index < 0 || index >= subEmittersCount()) return nullptr;
  return subEmitters_[index].get();
}

ParticleSystemRenderer* ParticleSystem::renderer() const {
  return GetComponent<ParticleSystemRenderer>();
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class ParticleSystemRenderer;

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

// A particle emitter without particles of its own: it counts what it would have emitted (the
// emission rate × the time it has emitted, whole particles) and keeps the state the callers
// set. Play, Stop and Clear reach the systems of child objects too when asked. Every call
// that changes the state is written to calls(), for tests. Adding one adds its renderer.
// Main thread only.
//
// Per frame, while playing and emitting, the emitting time grows by the scaled delta; a system
// that does not loop stops emitting once that time reaches its duration (it still counts as
// playing, and keeps its particles).
class ParticleSystem final : public Behaviour {
 public:
  // The main settings that are one value, so template copies carry them.
  struct MainModule {
    bool loop = true;
    Color startColor{1, 1, 1, 1};
  };
  MainModule main;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Plays `seconds` at once and leaves the system stopped with what it emitted; `restart`
  // starts from nothing first. The fixed-step choice is only recorded.
  void Simulate(float seconds, bool withChildren = true, bool restart = true,
                bool fixedTimeStep = true);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const;
  int particleCount() const;
  double emittingTime() const { return emittingTime_; }

  bool loop() const { return main.loop; }
  void SetLoop(bool loop) { main.loop = loop; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  float duration() const { return duration_; }
  void SetDuration(float seconds) { duration_ = seconds < 0 ? 0 : seconds; }
  float emissionRate() const { return emissionRate_; }
  void SetEmissionRate(float perSecond) { emissionRate_ = perSecond < 0 ? 0 : perSecond; }
  Color startColor() const { return main.startColor; }
  void SetStartColor(Color color) { main.startColor = color; }

  // An auto seed takes a new random seed at every start from stopped; a fixed one keeps it.
  std::uint32_t randomSeed() const { return randomSeed_; }
  void SetRandomSeed(std::uint32_t seed) { randomSeed_ = seed; }
  bool useAutoRandomSeed() const { return useAutoRandomSeed_; }
  void SetUseAutoRandomSeed(bool automatic) { useAutoRandomSeed_ = automatic; }

  // Sub-emitters are systems this one drives: they play, stop and clear with it.
  void AddSubEmitter(ParticleSystem* system);
  void RemoveSubEmitter(int index);
  int subEmittersCount() const { return static_cast<int>(subEmitters_.size()); }
  // None for an index out of range or a destroyed system.
  ParticleSystem* GetSubEmitterSystem(int index) const;

  ParticleSystemRenderer* renderer() const;
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  // This system, then its sub-emitters, then (with children) the systems below its object.
  std::vector<ParticleSystem*> Affected(bool withChildren);
  void PlayOne();
  void StopOne(ParticleSystemStopBehavior behavior);
  void Advance(double seconds);
  void Record(std::string call) { calls_.push_back(std::move(call)); }

  bool playing_ = false;
  double emittingTime_ = 0;
  bool playOnAwake_ = true;
  float duration_ = 5;
  float emissionRate_ = 10;
  std::uint32_t randomSeed_ = 0;
  bool useAutoRandomSeed_ = true;
  std::vector<Ref<ParticleSystem>> subEmitters_;
  std::vector<std::string> calls_;
};

}  // namespace engine

#pragma once

#include <optional>
#include <string>

#include "effects/effect_keys.h"
#include "effects/template_refs.h"
#include "platform/engine/animator.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/particle_system.h"
#include "platform/sequencer/clip_behaviour.h"
#include "platform/sequencer/clip_instance.h"
#include "platform/sequencer/director.h"

namespace Vexel {

// Shows one particle template under the track's target while the clip plays: a copy already
// there under the particle's name is adopted and started, else one is requested once and
// adopted at the first frame after it arrives. The copy outlives the clip, registered with the
// effect unit; the template references are given back when the clip instance goes. Runs inside
// the director's evaluation, on the main thread; the copy arrives on the main thread too.
class ParticleControlBehaviour final : public sequencer::ClipBehaviour {
 public:
  // The copy's scale is the target's over adapterScale, times this over the UI's pixels per
  // world unit.
  static constexpr float kUnitHeight = 108;

  ParticleControlBehaviour(std::string particleName, engine::Vector3 pos)
      : particleName(std::move(particleName)), pos(pos) {}

  void OnDestroy(sequencer::ClipInstance& clip) override;
  void OnPlay(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;

  void AddRef(const std::string& assetName) { AddTemplateRef(assetRefDict, assetName); }
  void ClearRef() { ReleaseTemplateRefs(assetRefDict); }
  // Plays the copy's system (children included) `time` seconds at once, in steps of at most the
  // engine's largest frame delta.
  void Simulate(float time, bool restart);
  // Simulate's steps. A largest step of 0 or below, or a time that is not finite, simulates
  // nothing: the stepping would never end.
  static void SimulateInSteps(engine::ParticleSystem& system, float time, bool restart,
                              float maximumDelta);
  // A copy's local scale under a target of world scale `scale`, or none when a factor is 0 or
  // below (the copy then keeps its scale as loaded).
  static std::optional<engine::Vector3> UIScale(engine::Vector3 scale, float adapterScale,
                                                float rootHeight, float orthographicSize);

  std::string particleName;
  engine::Ref<engine::ParticleSystem> particleSystem;
  engine::Vector3 pos;
  engine::Ref<engine::Animator> cacheAnimator;
  std::string prefabPath{EffectKeys::templatePath};
  bool hasInit = false;
  engine::Ref<sequencer::Director> playableDirector;
  TemplateRefs assetRefDict;

 private:
  void RequestCopy(engine::GameObject* target);
};

}  // namespace Vexel

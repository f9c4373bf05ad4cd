#pragma once

#include <string>
#include <vector>

#include "effects/effect_keys.h"
#include "effects/move_to_curve.h"
#include "effects/template_refs.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/sequencer/clip_behaviour.h"
#include "platform/sequencer/clip_instance.h"
#include "platform/sequencer/director.h"

namespace Vexel {

// Flies one copy of a template per start object to its destination while the clip plays, in a
// straight line and in step with the director's time since the clip first played. Copies are
// named "{template}_{index}" under the track's target: later clips adopt them by name, missing
// ones are requested once per index. Runs inside the director's evaluation, on the main
// thread; copies arrive on the main thread too.
class MoveToControlBehaviour final : public sequencer::ClipBehaviour {
 public:
  static constexpr const char* kCopyName = "{0}_{1}";
  // A pause this close before the clip's end (seconds, not scaled), or later, lands the copies.
  static constexpr double kEndSnap = -0.05;

  MoveToControlBehaviour(engine::Transform* transform,
                         std::vector<engine::Ref<engine::Transform>> startPosList,
                         std::vector<engine::Ref<engine::Transform>> destPosList);

  void OnDestroy(sequencer::ClipInstance& clip) override;
  void OnPlay(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void OnPause(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;

  // Adopts the copies under parentGo by name and requests the missing ones, for the bound curve.
  void createObjects(engine::GameObject* parentGo);
  void AddRef(const std::string& assetName) { AddTemplateRef(assetRefDict, assetName); }
  void ClearRef() { ReleaseTemplateRefs(assetRefDict); }
  // The way done at `elapsed` seconds of a clip of `duration`: linear, at most 1; 1 for a clip
  // without length.
  static double Fraction(double elapsed, double duration);

  engine::Ref<engine::Transform> transform;
  // Empty without a template.
  std::string prefabName;
  std::vector<engine::Ref<engine::Transform>> startPosList;
  std::vector<engine::Ref<engine::Transform>> destPosList;
  std::string prefabPath{EffectKeys::templatePath};
  engine::Ref<MoveToCurve> moveToDestCurve;
  engine::Ref<sequencer::Director> playableDirector;
  double startTime = 0;
  double duration = 0;
  std::vector<bool> hasInitList;
  TemplateRefs assetRefDict;

 private:
  void FindDirector(const sequencer::ClipInstance& clip);
};

}  // namespace Vexel

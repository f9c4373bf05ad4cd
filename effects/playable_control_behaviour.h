#pragma once

#include <limits>

#include "platform/engine/object.h"
#include "platform/engine/text_asset.h"
#include "platform/sequencer/clip_behaviour.h"
#include "platform/sequencer/clip_instance.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"

namespace Vexel {

// Keeps a nested effect's director in step with the clip that holds it: its time follows the
// clip's local time by the nested wrap mode, its speed the parent's, and it plays or pauses with
// the parent graph. Runs inside the parent director's evaluation, on the main thread.
class PlayableControlBehaviour final : public sequencer::ClipBehaviour {
 public:
  static constexpr double _kTick = 1e-12;
  // Below it a loop has no length to wrap by.
  static constexpr double kShortestLoop = std::numeric_limits<float>::denorm_min();
  // The fastest a nested loop repeats, in seconds of clip time.
  static constexpr double kShortestRepeat = 0.1;

  void Init(engine::TextAsset* effectAsset, bool isForbidden, sequencer::Director* parentDirector,
            sequencer::SequenceAsset* playableAsset);

  void OnDestroy(sequencer::ClipInstance& clip) override;
  void OnPlay(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void OnPause(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void PrepareFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;

  bool DetectDiscontinuity(const sequencer::ClipInstance& clip,
                           const sequencer::FrameInfo& info) const;
  void SyncSpeed(double speed);
  void SyncPlayState(const sequencer::Graph& graph, double time);
  bool DetectOutOfSync(const sequencer::ClipInstance& clip) const;
  void UpdateTime(const sequencer::ClipInstance& clip);

  engine::Ref<sequencer::Director> director;

 private:
  // The nested director while it and its sequence asset are alive.
  sequencer::Director* Driven() const;

  bool _syncTime = false;
  double _assetDuration = std::numeric_limits<double>::max();
  engine::Ref<engine::TextAsset> _effectAsset;
  engine::Ref<sequencer::Director> _parentDirector;
  engine::Ref<sequencer::SequenceAsset> _playableAsset;
  bool _isForbidden = false;
};

}  // namespace Vexel

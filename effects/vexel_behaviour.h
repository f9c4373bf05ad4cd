#pragma once

#include <memory>
#include <vector>

#include "effects/clip_go_dest_struct.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/signal_asset.h"
#include "ui/toolkit/em_render_support.h"

namespace Vexel {

class VexelUnit;

// The effect object component: on every object an effect plays on, after its director. It
// carries the effect's two switches for the track code, points to the object's current unit
// and holds the end values of the current effect: once per frame every clip that has ended
// has its end value written to its target's curve, so targets land on their authored values
// also when frames are skipped, the director stops or another effect starts. Its destruction
// writes them a last time and disposes the unit. Main thread only.
class VexelBehaviour : public engine::Behaviour, public Loomkit::EMRenderTarget {
 public:
  // Lets the director's stop make the next check apply every entry.
  static inline bool enableCheckDestBool = true;

  bool shareMaterialBool = false;
  // No end value is ever applied, by this component or by the value-change clips.
  bool skipDestCheck = false;
  bool checkDestBool = false;

  // `go`'s component (added when missing), its end values applied a last time and emptied.
  static VexelBehaviour* AddBehaviour(engine::GameObject* go);

  void addClipGoStruct(ClipGoDestStruct entry);
  void ClearClipGoStructs();
  const std::vector<ClipGoDestStruct>& clipGoDestStructs() const { return _clipGoDestStructs; }
  void CheckDest();
  // The same check driven by the sequence asset's own clips; nothing in the system calls it.
  void CheckDestByEdit();

  VexelUnit* vexelUnit() const;
  void initUnit(VexelUnit* unit);
  float curTime() const { return _curTime; }

  void OnPlayableDirectorPlayed(sequencer::Director* director);
  void OnPlayableDirectorStopped(sequencer::Director* director);
  void SignalReceiver(sequencer::SignalAsset* /*signalAsset*/) {}

  int EM_sortingOrder() const override { return 0; }
  void EM_BeforeUpdate() override {}
  void EM_Update(Loomkit::UpdateContext& /*context*/) override {}
  void EM_Reload() override {}

  void Update() override;
  void OnDestroy() override;

 private:
  void FindDirector();
  void Unsubscribe();

  std::vector<ClipGoDestStruct> _clipGoDestStructs;
  engine::Ref<sequencer::Director> _playableDirector;
  int playedHandler_ = 0;
  int stoppedHandler_ = 0;
  float _curTime = 0;
  std::weak_ptr<VexelUnit> vexelUnit_;
};

}  // namespace Vexel

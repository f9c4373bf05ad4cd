#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/sequencer/frame_info.h"
#include "platform/sequencer/graph.h"
#include "platform/sequencer/sequence_asset.h"

namespace sequencer {

class DirectorSchedule;

// Handlers of a director event, called in the order added, through a copy of the list.
class DirectorEvent {
 public:
  using Handler = std::function<void()>;
  int Add(Handler handler);
  void Remove(int id);
  void Raise() const;

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

// Plays a sequence asset on its object. Main thread only.
//
// Stepping. Directors step once per frame at a fixed place of Engine::Step: after the
// AfterUpdate hooks (the UI stage), before the late handlers (FramePhase::Sequencing), in
// creation order. One added during that step starts with the next frame; one destroyed is
// skipped. A director steps only while playing, enabled and on an active object. A step:
//  - the first after Play or Resume evaluates at the current time without advancing;
//  - later ones add Time::deltaTime × the root node's speed (a float product, widened to
//    double: a clip's time step equals FrameInfo::deltaTime × effectiveSpeed), then wrap by the
//    wrap mode: loop takes the time modulo the duration (a duration of 0 keeps the time at 0);
//    hold clamps to the duration and keeps playing; none evaluates at the duration, then stops.
//    Other wrap values act as hold.
//
// Evaluating at time t. A clip is active when start <= t < end; every clip's local time is
// t − start, its previous time the director's time at its previous evaluation − start. While
// playing, in output then clip order, a clip that stops being active is paused (play state
// Playing) and one that becomes active is started; then every active clip prepares, then every
// active clip processes with its track's binding. In playback only, the emitters on the tracks
// within (p, t] then fire to the receiver the track is bound to (a SignalReceiver, or the first
// one on a bound object), in time order; p is the time of the previous playback evaluation, and
// after Play, Stop or a time set from outside the window includes that time: [p, t]. A loop wrap
// fires (p, duration] then [0, t], each marker once per step.
//
// Play does nothing without an asset or while playing; on a paused graph it resumes; else it
// builds the graph (every instance created, then every instance hears the graph start, each in
// order), starts playing and raises played. Resume plays again and raises played. Pause pauses
// the active clips (play state Paused), then raises paused. Stop with a graph pauses the active
// clips (play state Paused), stops the graph, destroys it, sets the time to 0 and the state to
// paused, then raises stopped; without a graph it only sets the time to 0. Evaluate builds the
// graph when needed and evaluates at the current time as EvaluationType::Evaluate: clips start
// and pause only while playing, no signal fires, the delta is 0. A new asset stops the director
// first. Destroying it tears the graph down without events or pauses (the behaviours hear the
// graph stop and their destruction).
//
// Re-entrancy: a behaviour or listener may stop, pause or destroy the director, its object or a
// receiver; the evaluation then ends at once, and graphs torn down meanwhile are freed only
// when the outermost call into behaviours returns. Evaluate during an evaluation does nothing.
class Director final : public engine::Behaviour {
 public:
  static constexpr int kWrapHold = 0;
  static constexpr int kWrapLoop = 1;
  static constexpr int kWrapNone = 2;

  ~Director() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  SequenceAsset* playableAsset() const { return asset_.get(); }
  void SetPlayableAsset(SequenceAsset* asset);
  double time() const { return time_; }
  void SetTime(double time);
  PlayState state() const { return state_; }
  int wrapMode() const { return wrapMode_; }
  void SetWrapMode(int mode) { wrapMode_ = mode; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  // The asset's duration; 0 without one.
  double duration() const;
  // The graph while built (after Play or Evaluate, until Stop).
  Graph* graph() const { return graph_.get(); }

  void Play();
  void Pause();
  void Resume();
  void Stop();
  void Evaluate();

  // The object a track drives; kept per track across assets.
  void SetBinding(const Track* track, engine::Object* object);
  // None when unbound or destroyed.
  engine::Object* GetBinding(const Track* track) const;

  DirectorEvent& played() { return played_; }
  DirectorEvent& paused() { return paused_; }
  DirectorEvent& stopped() { return stopped_; }

 private:
  friend class DirectorSchedule;

  // A clip of the graph, with its times at hand for the per-frame walk.
  struct Entry {
    ClipInstance* instance;
    const Track* track;
    double start;
    double end;
    // The track's place in bindings_ (its nodes stay put), null while the track is unbound.
    const engine::Ref<engine::Object>* binding = nullptr;
    bool active = false;

    bool ActiveAt(double t) const { return start <= t && t < end; }
  };
  // Held while behaviours or listeners run: graphs torn down meanwhile wait for the last one.
  class Calling;

  void Step(float deltaTime);
  void Build();
  void Run(EvaluationType type, float deltaTime, bool wrapped);
  void FireSignals(double to, bool wrapped);
  void PauseActive(const FrameInfo& info);
  std::unique_ptr<Graph> TakeGraph(std::vector<Entry>& entries);
  void Retire(std::unique_ptr<Graph> graph);
  float rootSpeed() const;

  engine::Ref<SequenceAsset> asset_;
  double time_ = 0;
  PlayState state_ = PlayState::Paused;
  int wrapMode_ = kWrapHold;
  bool playOnAwake_ = true;
  std::unique_ptr<Graph> graph_;
  std::vector<Entry> entries_;
  std::map<const Track*, engine::Ref<engine::Object>> bindings_;
  bool firstStep_ = false;
  // Some track of the playing asset emits signals.
  bool hasEmitters_ = false;
  double previousEvaluationTime_ = 0;
  double signalFrom_ = 0;
  bool signalFromIncluded_ = true;
  bool evaluating_ = false;
  // Grows with every stop, pause, new asset or destruction: an evaluation that sees it change
  // ends at once.
  unsigned interruptions_ = 0;
  int calling_ = 0;
  // The asset the graph was built from, owned while the graph points into its tracks.
  std::shared_ptr<SequenceAsset> playing_;
  struct Retired {
    std::unique_ptr<Graph> graph;
    std::shared_ptr<SequenceAsset> asset;
  };
  std::vector<Retired> retired_;
  std::shared_ptr<DirectorSchedule> schedule_;
  DirectorEvent played_;
  DirectorEvent paused_;
  DirectorEvent stopped_;
};

}  // namespace sequencer

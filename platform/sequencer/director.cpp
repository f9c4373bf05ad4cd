/*
 * Turns the position of a playhead into behaviour calls and signals. Build makes the graph and a
 * flat list of entries; Step advances the time and, like Evaluate, hands over to Run, which walks
 * that list and ends in FireSignals during playback. Callbacks may end the director, so Build, Run
 * and FireSignals note interruptions_ before calling out and leave once it has changed. Tear-down
 * takes graph and entries out of the members first, and retired_ keeps the graph alive until the
 * outermost Calling ends.
 */
#include "platform/sequencer/director.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/sequencer/director_schedule.h"
#include "platform/sequencer/signal_receiver.h"

namespace sequencer {

int DirectorEvent::Add(Handler handler) {
  handlers_.emplace_back(nextId_, std::move(handler));
  return nextId_++;
}

void DirectorEvent::Remove(int id) {
  std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void DirectorEvent::Raise() const {
  // The loop touches only this copy: a handler added meanwhile waits for the next raise, one
  // removed meanwhile still runs in this one.
  const auto handlers = handlers_;
  for (const auto& [id, handler] : handlers) handler();
}

// Counts nested calls out of the director. A Stop inside Run takes the count from 1 to 2 and back,
// and retired_ is cleared only when Run's own guard brings it to 0, so a behaviour is not freed
// while it is still executing.
class Director::Calling {
 public:
  explicit Calling(Director& director) : director_(director) { ++director_.calling_; }
  ~Calling() {
    if (--director_.calling_ == 0) director_.retired_.clear();
  }
  Calling(const Calling&) = delete;
  Calling& operator=(const Calling&) = delete;

 private:
  Director& director_;
};

Director::~Director() = default;

void Director::Awake() {
  schedule_ = DirectorSchedule::OfCurrentEngine();
  schedule_->Add(this);
}

void Director::Start() {
  if (playOnAwake_ && asset_) Play();
}

void Director::OnDestroy() {
  ++interruptions_;
  if (schedule_) schedule_->Remove(this);
  Calling calling(*this);
  std::vector<Entry> entries;
  std::unique_ptr<Graph> graph = TakeGraph(entries);
  state_ = PlayState::Paused;
  if (!graph) return;
  for (Entry& entry : entries) entry.instance->behaviour()->OnGraphStop(*entry.instance);
  for (Entry& entry : entries) {
    entry.instance->behaviour()->OnDestroy(*entry.instance);
    entry.instance->valid_ = false;
  }
  Retire(std::move(graph));
}

double Director::duration() const {
  const SequenceAsset* asset = asset_.get();
  return asset != nullptr ? asset->duration() : 0;
}

float Director::rootSpeed() const {
  return graph_ ? static_cast<float>(graph_->root().speed) : 1.0f;
}

void Director::SetPlayableAsset(SequenceAsset* asset) {
  if (asset == asset_.get()) return;
  // Stops before the assignment: listeners of stopped still find the old asset.
  if (graph_) Stop();
  ++interruptions_;
  asset_ = asset;
}

// Moves the signal window along: after SetTime(0.5) markers jumped over stay silent, while one at
// exactly 0.5 fires with the next playback evaluation.
void Director::SetTime(double time) {
  time_ = time;
  signalFrom_ = time;
  signalFromIncluded_ = true;
}

void Director::SetBinding(const Track* track, engine::Object* object) {
  auto& binding = bindings_[track];
  binding = object;
  for (Entry& entry : entries_) {
    // An entry built while its track was unbound holds null and has to be pointed at the new map
    // node.
    if (entry.track == track) entry.binding = &binding;
  }
}

engine::Object* Director::GetBinding(const Track* track) const {
  auto found = bindings_.find(track);
  return found == bindings_.end() ? nullptr : found->second.get();
}

void Director::Play() {
  if (!asset_ || state_ == PlayState::Playing) return;
  if (graph_) return Resume();
  state_ = PlayState::Playing;
  firstStep_ = true;
  signalFrom_ = time_;
  signalFromIncluded_ = true;
  const unsigned mark = interruptions_;
  Build();
  if (interruptions_ != mark) return;
  played_.Raise();
}

void Director::Resume() {
  if (!graph_ || state_ == PlayState::Playing) return;
  state_ = PlayState::Playing;
  // The next step evaluates where the pause left off. The signal window is left alone, so a marker
  // at 0.5 that fired before a pause at 0.5 does not fire again.
  firstStep_ = true;
  played_.Raise();
}

void Director::Pause() {
  if (!graph_ || state_ != PlayState::Playing) return;
  ++interruptions_;
  state_ = PlayState::Paused;
  const unsigned mark = interruptions_;
  PauseActive({EvaluationType::Playback, 0, rootSpeed(), PlayState::Paused});
  if (interruptions_ != mark) return;
  paused_.Raise();
}

void Director::Stop() {
  ++interruptions_;
  if (!graph_) {
    SetTime(0);
    return;
  }
  Calling calling(*this);
  // Built before TakeGraph empties graph_, after which rootSpeed() would give 1.
  const FrameInfo info{EvaluationType::Playback, 0, rootSpeed(), PlayState::Paused};
  state_ = PlayState::Paused;
  firstStep_ = false;
  std::vector<Entry> entries;
  // From here graph_ is null, so a Stop from one of the callbacks below just resets the time.
  std::unique_ptr<Graph> graph = TakeGraph(entries);
  for (Entry& entry : entries) {
    if (!entry.active) continue;
    entry.active = false;
    entry.instance->behaviour()->OnPause(*entry.instance, info);
  }
  for (Entry& entry : entries) entry.instance->behaviour()->OnGraphStop(*entry.instance);
  for (Entry& entry : entries) {
    entry.instance->behaviour()->OnDestroy(*entry.instance);
    entry.instance->valid_ = false;
  }
  // Retire moves playing_ away, so it precedes stopped, whose listeners may play again and set a
  // new one.
  Retire(std::move(graph));
  SetTime(0);
  stopped_.Raise();
}

void Director::Evaluate() {
  if (evaluating_ || !asset_) return;
  if (!graph_) {
    const unsigned mark = interruptions_;
    Build();
    if (interruptions_ != mark) return;
  }
  Run(EvaluationType::Evaluate, 0, false);
}

void Director::Build() {
  Calling calling(*this);
  graph_ = std::make_unique<Graph>(*this);
  entries_.clear();
  playing_ = asset_.weak().lock();
  for (const auto& track : playing_->tracks()) {
    for (const Clip& clip : track->clips()) {
      ClipInstance& instance = clip.asset->CreateInstance(*graph_, gameObject());
      // Set before any callback, so OnCreate can read the times: at director time 0 a clip
      // starting at 0.5 has -0.5.
      instance.duration_ = clip.duration;
      instance.localTime_ = time_ - clip.start;
      instance.previousTime_ = time_ - clip.start;
      auto bound = bindings_.find(track.get());
      entries_.push_back({&instance, track.get(), clip.start, clip.end(),
                          bound == bindings_.end() ? nullptr : &bound->second});
    }
  }
  previousEvaluationTime_ = time_;
  hasEmitters_ =
      std::any_of(playing_->tracks().begin(), playing_->tracks().end(), [](const auto& track) {
        return std::any_of(track->markers().begin(), track->markers().end(),
                           [](const Marker& marker) { return marker.signal != nullptr; });
      });
  // Behaviours may end the graph from here on: walk a copy of the entries, and stop once the
  // director is interrupted.
  const std::vector<Entry> entries = entries_;
  const unsigned mark = interruptions_;
  for (const Entry& entry : entries) {
    entry.instance->behaviour()->OnCreate(*entry.instance);
    if (interruptions_ != mark) return;
  }
  for (const Entry& entry : entries) {
    entry.instance->behaviour()->OnGraphStart(*entry.instance);
    if (interruptions_ != mark) return;
  }
}

void Director::Step(float deltaTime) {
  if (!graph_ || state_ != PlayState::Playing) return;
  if (firstStep_) {
    firstStep_ = false;
    return Run(EvaluationType::Playback, 0, false);
  }
  const float speed = rootSpeed();
  const double length = playing_->duration();
  time_ += static_cast<double>(deltaTime * speed);
  bool wrapped = false;
  bool finished = false;
  if (wrapMode_ == kWrapLoop) {
    if (time_ >= length) {
      wrapped = length > 0;
      // With a length of 1, 0.875 plus 0.25 becomes 0.125, and wrapped tells FireSignals to look
      // at both sides of the seam.
      time_ = wrapped ? std::fmod(time_, length) : 0;
    }
  } else if (wrapMode_ == kWrapNone) {
    if (time_ >= length) {
      // Ends are exclusive, so a clip that ends at the duration is no longer active here and Run
      // pauses it before Stop.
      time_ = length;
      finished = true;
    }
  } else {
    time_ = std::min(time_, length);
  }
  const unsigned mark = interruptions_;
  Run(EvaluationType::Playback, deltaTime, wrapped);
  if (finished && interruptions_ == mark) Stop();
}

void Director::Run(EvaluationType type, float deltaTime, bool wrapped) {
  if (evaluating_ || !graph_) return;
  struct Evaluating {
    bool& flag;
    explicit Evaluating(bool& f) : flag(f) { flag = true; }
    ~Evaluating() { flag = false; }
  } evaluating(evaluating_);
  Calling calling(*this);
  const unsigned mark = interruptions_;
  const auto interrupted = [this, mark] { return interruptions_ != mark; };
  // The passes below use this copy, so a SetTime from a behaviour does not move the evaluation
  // under way.
  const double t = time_;
  for (Entry& entry : entries_) {
    // Needs the previous evaluation's time before it is overwritten below: moving from 0.625 to
    // 0.75, a clip starting at 0.5 gets 0.125 as previous and 0.25 as local time.
    entry.instance->previousTime_ = previousEvaluationTime_ - entry.start;
    entry.instance->localTime_ = t - entry.start;
  }
  previousEvaluationTime_ = t;
  const FrameInfo info{type, deltaTime, rootSpeed(), state_};
  // The entries stay put until the graph is torn down, and a tear-down interrupts: indices and
  // pointers into them hold while nothing interrupted.
  const auto body = [&] {
    if (state_ == PlayState::Playing) {
      for (Entry& entry : entries_) {
        const bool active = entry.ActiveAt(t);
        if (entry.active == active) continue;
        // Set before the call, so a Stop inside OnPlay also pauses this clip, and one inside
        // OnPause does not pause it twice.
        entry.active = active;
        ClipInstance& instance = *entry.instance;
        if (active) {
          instance.behaviour()->OnPlay(instance, info);
        } else {
          instance.behaviour()->OnPause(instance, info);
        }
        if (interrupted()) return;
      }
    }
    for (Entry& entry : entries_) {
      // Asks for the time and not for the active flag: a paused director under Evaluate prepares
      // and processes clips that were never started.
      if (!entry.ActiveAt(t)) continue;
      entry.instance->behaviour()->PrepareFrame(*entry.instance, info);
      if (interrupted()) return;
    }
    for (Entry& entry : entries_) {
      if (!entry.ActiveAt(t)) continue;
      engine::Object* bound = entry.binding != nullptr ? entry.binding->get() : nullptr;
      entry.instance->behaviour()->ProcessFrame(*entry.instance, info, bound);
      if (interrupted()) return;
    }
    if (type == EvaluationType::Playback && hasEmitters_) FireSignals(t, wrapped);
  };
  body();
}

void Director::FireSignals(double to, bool wrapped) {
  struct Due {
    int pass;
    double time;
    const Track* track;
    const SignalAsset* signal;
  };
  // The tracks and signals stay owned by playing_, and by retired_ once the graph is torn down
  // (the evaluation holds a Calling).
  const double from = signalFrom_;
  const bool fromIncluded = signalFromIncluded_;
  // The window moves before any receiver is called; otherwise this would overwrite what a Stop or
  // SetTime from a receiver has set.
  signalFrom_ = to;
  signalFromIncluded_ = false;
  const double length = playing_->duration();
  std::vector<Due> due;
  for (const auto& track : playing_->tracks()) {
    for (const Marker& marker : track->markers()) {
      if (!marker.signal) continue;
      const double m = marker.time;
      const bool afterFrom = fromIncluded ? m >= from : m > from;
      if (wrapped) {
        // From 0.875 to 0.125 with a length of 1, a marker at 1 goes into pass 0 and one at 0 into
        // pass 1.
        if (afterFrom && m <= length) due.push_back({0, m, track.get(), marker.signal.get()});
        if (m >= 0 && m <= to) due.push_back({1, m, track.get(), marker.signal.get()});
      } else if (afterFrom && m <= to) {
        due.push_back({0, m, track.get(), marker.signal.get()});
      }
    }
  }
  // Stable, so markers of the same pass and time fire in track order, then marker order.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return a.pass != b.pass ? a.pass < b.pass : a.time < b.time;
  });
  const unsigned mark = interruptions_;
  for (const Due& signal : due) {
    // Looked up for each signal, as an earlier one may have destroyed or rebound the receiver.
    engine::Object* bound = GetBinding(signal.track);
    auto* receiver = dynamic_cast<SignalReceiver*>(bound);
    if (auto* object = dynamic_cast<engine::GameObject*>(bound)) {
      receiver = object->GetComponent<SignalReceiver>();
    }
    if (!engine::Alive(receiver)) continue;
    // The predicate lets the receiver check for an interruption between its own listeners.
    receiver->OnNotify(*signal.signal, [this, mark] { return interruptions_ == mark; });
    if (interruptions_ != mark) return;
  }
}

void Director::PauseActive(const FrameInfo& info) {
  Calling calling(*this);
  const unsigned mark = interruptions_;
  for (Entry& entry : entries_) {
    if (!entry.active) continue;
    entry.active = false;
    entry.instance->behaviour()->OnPause(*entry.instance, info);
    // An OnPause that stops the director swaps entries_ away under this loop, hence the return
    // right after the call.
    if (interruptions_ != mark) return;
  }
}

std::unique_ptr<Graph> Director::TakeGraph(std::vector<Entry>& entries) {
  entries.swap(entries_);
  entries_.clear();
  if (graph_) graph_->valid_ = false;
  return std::move(graph_);
}

// The caller must hold a Calling, as clearing retired_ is left to its end.
void Director::Retire(std::unique_ptr<Graph> graph) {
  if (!graph) return;
  retired_.push_back({std::move(graph), std::move(playing_)});
}

}  // namespace sequencer

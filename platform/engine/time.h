#pragma once

namespace engine {

// The engine clock, advanced by Engine::Step. Game time is scaled by timeScale and each frame's
// scaled delta is capped at maximumDeltaTime; unscaled and real time follow the frame deltas
// given to Step, so tests and the player decide how fast time runs. Main thread only.
class Time {
 public:
  static double time() { return state().time; }
  static float deltaTime() { return state().deltaTime; }
  static double unscaledTime() { return state().unscaledTime; }
  static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
  static double realtimeSinceStartup() { return state().realtime; }
  static int frameCount() { return state().frameCount; }
  static float timeScale() { return state().timeScale; }
  static void SetTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
  static float fixedDeltaTime() { return state().fixedDeltaTime; }
  static void SetFixedDeltaTime(float delta) {
    if (delta > 0) state().fixedDeltaTime = delta;
  }
  static double fixedTime() { return state().fixedTime; }
  static float maximumDeltaTime() { return state().maximumDeltaTime; }
  static void SetMaximumDeltaTime(float delta) {
    if (delta > 0) state().maximumDeltaTime = delta;
  }

  static void Reset() { state() = State(); }

 private:
  friend class Engine;
  struct State {
    double time = 0;
    float deltaTime = 0;
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    double realtime = 0;
    int frameCount = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    double fixedAccumulator = 0;
    float maximumDeltaTime = 1.0f / 3.0f;
  };
  static State& state() {
    static State value;
    return value;
  }
};

}  // namespace engine

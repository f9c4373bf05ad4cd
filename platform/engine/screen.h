#pragma once

// The display as the engine reports it. Process-wide; main thread only.
namespace engine {

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  static constexpr float kDefaultDpi = 160.0f;

  static int width();
  static int height();
  static void SetResolution(int width, int height);
  static float dpi();
  static void SetDpi(float dpi);
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);

  static void Reset();
};

}  // namespace engine

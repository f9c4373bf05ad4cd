/*
 * Keeps the reported display values in one function-local static, which the getters read and the
 * setters overwrite as given, so a value lasts across callers until it is set again or reset.
 */
#include "platform/engine/screen.h"

namespace engine {
namespace {

struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = Screen::kDefaultDpi;
  int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& state() {
  static ScreenState instance;
  return instance;
}

}  // namespace

int Screen::width() {
  return state().width;
}
int Screen::height() {
  return state().height;
}
void Screen::SetResolution(int width, int height) {
  state().width = width;
  state().height = height;
}
float Screen::dpi() {
  return state().dpi;
}
void Screen::SetDpi(float dpi) {
  state().dpi = dpi;
}
int Screen::sleepTimeout() {
  return state().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
  state().sleepTimeout = timeout;
}

void Screen::Reset() {
  // A fresh ScreenState reruns the member initializers: 1280 by 720 at 160 dpi.
  state() = ScreenState{};
}

}  // namespace engine

#pragma once

#include <functional>
#include <string>

#include "platform/engine/gui.h"

namespace Mox::Dravel {

// A developer's panel of buttons for measuring memory by hand: collections, asset unloads and
// named Lua probe functions, each timed in real seconds. Nothing adds it; a developer attaches
// it to an object. Main thread only.
class DravelLuaProfiler final : public engine::GuiBehaviour {
 public:
  static constexpr float kButtonWidth = 80;
  static constexpr float kButtonHeight = 40;

  void OnGUI() override;

  // The UI root's full clear run on this component: Lua collection, the facade's clear, host
  // collection, unused-asset unload, one per frame, then callback when given.
  void ClearUnUsedAssets(const std::function<void()>& callback);

 private:
  // Starts the UI root's full clear three times, runs the probe, starts it three times more.
  void Probe(const std::string& luaText);
};

}  // namespace Mox::Dravel

/*
 * Builds effect descriptions and sequence assets as JSON text and runs the effects made from them
 * on a small panel. The builders nest: ClipEnd texts go into the clips array of Entry, entries
 * into Description, and AlphaTrack or SignalTrack texts into Sequence. A test writes its files
 * first, then packs them, calls Start and steps time with Frame. Callbacks from the effect collect
 * units and signals in the fixture, where the test reads them back.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content_update/asset_packet_manager.h"
#include "effects/effect_keys.h"
#include "effects/vexel_behaviour.h"
#include "effects/vexel_helper.h"
#include "effects/vexel_types.h"
#include "effects/vexel_unit.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequencer_types.h"
#include "platform/sequencer/signal_asset.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/ui_test_content.h"

namespace Vexel::testing {

// One track entry of a description: "trackName", "gameObjectName", kind, "start" and its clip
// entries as [{"endTime", "dest"}] JSON.
inline std::string Entry(const std::string& trackName, const std::string& target, int kind,
                         const std::string& start = R"({"x": 0, "y": 0, "z": 0})",
                         const std::string& clips = "[]") {
  // Names are spliced in as they are, without escaping, so a quote or backslash in one would break
  // the JSON. `start` and `clips` must already be JSON, and `clips` brings its own brackets.
  return R"({"trackName": ")" + trackName + R"(", "gameObjectName": ")" + target +
         R"(", "lmkUrl": "", "particleName": "", "animationCurve": {}, "timelineTrackType": )" +
         std::to_string(kind) + R"(, "start": )" + start + R"(, "trackClipStructs": )" + clips +
         "}";
}

inline std::string ClipEnd(double endTime, float x, float y = 0, float z = 0) {
  // std::to_string writes six decimals: 0.125 becomes 0.125000, and anything finer than a
  // millionth is lost.
  return R"({"clipName": "c", "endTime": )" + std::to_string(endTime) + R"(, "dest": {"x": )" +
         std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "z": )" + std::to_string(z) +
         "}}";
}

inline std::string Description(const std::string& timelineName,
                               const std::vector<std::string>& entries, int mode = 0) {
  std::string list;
  // The comma goes in front of each entry after the first, told by the list still being empty, so
  // entries A and B give "A, B" and no entries give an empty array.
  for (const std::string& entry : entries) list += (list.empty() ? "" : ", ") + entry;
  return R"({"pkgPath": "", "pkgName": "", "pkgItemName": "", "gameObjectName": "", )"
         R"("timelineName": ")" +
         timelineName + R"(", "mode": )" + std::to_string(mode) + R"(, "trackInfoList": [)" + list +
         "]}";
}

// An alpha clip [start, start + length) from `from` to `to`, linear.
inline std::string AlphaTrack(const std::string& name, double start, double length, float from,
                              float to) {
  // `length` is a duration, not an end time: start 0.5 with length 1 ends at 1.5.
  return R"({"type": "Vexel.AlphaControlTrack", "name": ")" + name +
         R"(", "clips": [{"name": "fade", "start": )" + std::to_string(start) +
         R"(, "duration": )" + std::to_string(length) +
         R"(, "asset": {"type": "Vexel.AlphaControlAsset", "fields": {"startAlpha": )" +
         std::to_string(from) + R"(, "destAlpha": )" + std::to_string(to) +
         R"(, "originAlpha": 1, "animationCurve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}}}]})";
}

// A signal track emitting the named signals at the given times.
inline std::string SignalTrack(const std::string& name,
                               const std::vector<std::pair<double, std::string>>& markers) {
  std::string list;
  for (const auto& [time, signal] : markers) {
    // The inner parentheses matter: they build a std::string first, since the separator and the
    // raw literal are both plain character pointers and cannot be added to each other.
    list += (list.empty() ? "" : ", ") +
            (R"({"time": )" + std::to_string(time) + R"(, "signal": ")" + signal + R"("})");
  }
  return R"({"type": "sequencer.SignalTrack", "name": ")" + name + R"(", "markers": [)" + list +
         "]}";
}

inline std::string Sequence(double duration, const std::vector<std::string>& tracks) {
  std::string list;
  for (const std::string& track : tracks) list += (list.empty() ? "" : ", ") + track;
  return R"({"duration": )" + std::to_string(duration) + R"(, "tracks": [)" + list + "]}";
}

// Effects on a toolkit UI (a panel with an icon and a caption) from descriptions and sequence
// assets packed under "VX/EffectJson/" and "VX/TimeLine/", loaded through the real asset facade
// and checked with the real packet manager; frames of 0.125 s, each followed by the registry
// sweep as the UI root's frame step runs it.
class EffectTest : public Loomkit::testing::UIContentTest {
 protected:
  // An exact binary fraction, so summed frames hit round times without drift: eight frames are
  // exactly 1 s.
  static constexpr double kFrame = 0.125;

  EffectTest() {
    // The JSON names its types as text, so the types are registered before a test loads anything.
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    sequencer::RegisterSequencerTypes();
    RegisterVexelTypes();
    // The packet manager and the check flag are shared by the whole process. They are reset here
    // and again in the destructor, so that no test inherits what another one set.
    Mox::Dravel::AssetPacketManager::Instance().ResetEnv();
    VexelBehaviour::enableCheckDestBool = true;
    panel = std::make_shared<Loomkit::GComponent>();
    // Descriptions find their targets by these names: an entry for "icon" or "caption" means the
    // children added below.
    panel->SetName("panel");
    icon = std::make_shared<Loomkit::GImage>();
    icon->SetName("icon");
    caption = std::make_shared<Loomkit::GTextField>();
    caption->SetName("caption");
    panel->AddChild(icon);
    panel->AddChild(caption);
  }
  ~EffectTest() override {
    // The panel goes before the closing sweep, because the unit registry is static and outlives
    // the fixture.
    panel->Dispose();
    Mox::Dravel::AssetPacketManager::Instance().ResetEnv();
    VexelBehaviour::enableCheckDestBool = true;
    // Units of this test go with its engine objects.
    VexelHelper::CheckUnit();
  }

  void WriteEffect(const std::string& effectName, const std::string& description) {
    // The folder is the part of the name before the first underscore: "fx_glow" goes to
    // "VX/EffectJson/fx/fx_glow.json". Without an underscore the whole name is the folder too.
    Write(
        "VX/EffectJson/" + effectName.substr(0, effectName.find('_')) + "/" + effectName + ".json",
        description);
  }
  void WriteSequence(const std::string& timelineName, const std::string& json) {
    Write(EffectKeys::TimeLine(timelineName), json);
  }

  static engine::GameObject* ObjectOf(const Loomkit::GObject& object) {
    // Nothing is checked on the way, so the object must have a display object.
    return object.displayObject()->gameObject();
  }
  engine::GameObject* effectObject() const { return ObjectOf(*panel); }
  sequencer::Director* director() const {
    return effectObject()->GetComponent<sequencer::Director>();
  }
  VexelBehaviour* component() const { return effectObject()->GetComponent<VexelBehaviour>(); }

  // Frame(12) moves time on by 1.5 s, with a sweep after each of the twelve steps.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      engine.Step(kFrame);
      VexelHelper::CheckUnit();
    }
  }

  // Starts the effect on the panel, recording the create callbacks and the signals.
  void Start(const std::string& effectName, const lua::LuaTable& tb = {}) {
    // Both callbacks capture the fixture, so it must outlive the effect. `created` holds plain
    // pointers, which do not keep a unit alive.
    VexelHelper::AddEffect(
        effectName, panel.get(), [this](VexelUnit* unit) { created.push_back(unit); },
        [this](const std::string& name, sequencer::SignalAsset* signal) {
          // A signal that arrives without its asset is still recorded, marked in the text, so
          // comparing the list shows the difference.
          signals.push_back(name + (signal != nullptr ? "" : " (no asset)"));
        },
        tb, nullptr, nullptr);
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const engine::LogCapture::Entry& entry : log.entries()) {
      if (entry.type == engine::LogType::Error) errors.push_back(entry.text);
    }
    return errors;
  }

  std::size_t Registered(const VexelUnit* unit) const {
    std::size_t count = 0;
    // Adds 1 for each match, so a unit registered twice shows as 2. The pointer is compared and
    // not read, which lets a test ask about a unit that is already gone.
    for (const auto& listed : VexelHelper::unitList()) count += listed.get() == unit;
    return count;
  }

  std::shared_ptr<Loomkit::GComponent> panel;
  std::shared_ptr<Loomkit::GImage> icon;
  std::shared_ptr<Loomkit::GTextField> caption;
  std::vector<VexelUnit*> created;
  std::vector<std::string> signals;
};

}  // namespace Vexel::testing

#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "effects/vexel_behaviour.h"
#include "effects/vexel_types.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/sequence_asset.h"
#include "platform/sequencer/sequencer_types.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/g_text_field.h"

namespace engine {

inline void PrintTo(const Vector2& v, std::ostream* out) {
  *out << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* out) {
  *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Color& c, std::ostream* out) {
  *out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine

namespace Vexel::testing {

// Equal to within float rounding, component by component.
inline bool Near(float a, float b) {
  return std::fabs(a - b) <= 1e-5f;
}
inline bool Near(engine::Vector2 a, engine::Vector2 b) {
  return Near(a.x, b.x) && Near(a.y, b.y);
}
inline bool Near(engine::Vector3 a, engine::Vector3 b) {
  return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}
inline bool Near(engine::Color a, engine::Color b) {
  return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

// Every frame's value near the expected one.
template <class V>
::testing::AssertionResult FramesNear(const std::vector<V>& seen, const std::vector<V>& expected) {
  if (seen.size() != expected.size()) {
    return ::testing::AssertionFailure() << seen.size() << " frames, expected " << expected.size();
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (!Near(seen[i], expected[i])) {
      return ::testing::AssertionFailure()
             << "frame " << i << ": " << ::testing::PrintToString(seen[i]) << ", expected "
             << ::testing::PrintToString(expected[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

// f(p) = p.
inline constexpr const char* kLinear = R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]})";
// Flat keys at 0, 1.5 (half way) and 1: f(0.5) = 1.5.
inline constexpr const char* kOvershoot =
    R"({"keys": [[0, 0, 0, 0], [0.5, 1.5, 0, 0], [1, 1, 0, 0]]})";

// A sequence of `total` seconds with one track of the member ("Scale" for
// Vexel.ScaleControlTrack) holding one clip [start, start + length) of the member's clip asset
// with `fields` (JSON members) and, unless empty, `curve` as its easing curve.
inline std::string OneClip(const std::string& member, const std::string& fields, double start,
                           double length, const std::string& curve = kLinear, double total = 2) {
  std::string assetFields = fields;
  if (!curve.empty())
    assetFields += (fields.empty() ? "" : ", ") + ("\"animationCurve\": " + curve);
  return R"({"duration": )" + std::to_string(total) + R"(, "tracks": [{"type": "Vexel.)" + member +
         R"(ControlTrack", "name": "change", "clips": [{"name": "clip", "start": )" +
         std::to_string(start) + R"(, "duration": )" + std::to_string(length) +
         R"(, "asset": {"type": "Vexel.)" + member + R"(ControlAsset", "fields": {)" + assetFields +
         "}}}]}]}";
}

// A tiny UI (an image and a text field in a component) and directors that play sequence assets
// parsed from JSON on it, stepped by frames of 0.125 s.
class ValueChangeTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.125;

  ValueChangeTest() {
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    sequencer::RegisterSequencerTypes();
    RegisterVexelTypes();
    panel = std::make_shared<Loomkit::GComponent>();
    image = std::make_shared<Loomkit::GImage>();
    text = std::make_shared<Loomkit::GTextField>();
    image->SetName("icon");
    text->SetName("caption");
    panel->AddChild(image);
    panel->AddChild(text);
  }
  ~ValueChangeTest() override { panel->Dispose(); }

  // The engine object showing a UI object, where its curves live.
  static engine::GameObject* ObjectOf(const Loomkit::GObject& object) {
    return object.displayObject()->gameObject();
  }

  template <class Curve>
  static Curve* AddCurve(const Loomkit::GObject& object) {
    return ObjectOf(object)->AddComponent<Curve>();
  }

  // A paused director on a new object (with the effect object component when asked) holding
  // the sequence, its one track bound to `bound`.
  sequencer::Director* MakeDirector(const std::string& json, engine::Object* bound,
                                    const VexelBehaviour** effectObject = nullptr,
                                    bool skipDestCheck = false) {
    sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load("fx_test", json);
    EXPECT_NE(loaded.asset, nullptr) << loaded.error;
    if (loaded.asset == nullptr) return nullptr;
    engine::GameObject* owner = engine::GameObject::Create("effect");
    auto* director = owner->AddComponent<sequencer::Director>();
    director->SetPlayOnAwake(false);
    director->SetWrapMode(sequencer::Director::kWrapHold);
    director->SetPlayableAsset(loaded.asset);
    director->SetBinding(loaded.asset->tracks().at(0).get(), bound);
    // After the director: an object's components hear their destruction in order, each gone
    // once it has, and the director's clips still read the switch then.
    if (effectObject != nullptr) {
      VexelBehaviour* added = owner->AddComponent<VexelBehaviour>();
      added->skipDestCheck = skipDestCheck;
      *effectObject = added;
    }
    return director;
  }

  sequencer::Director* Play(const std::string& json, engine::Object* bound) {
    sequencer::Director* director = MakeDirector(json, bound);
    if (director != nullptr) director->Play();
    return director;
  }

  // What `read` finds after each of `count` frames.
  template <class Read>
  auto Frames(int count, Read read) {
    std::vector<decltype(read())> seen;
    for (int i = 0; i < count; ++i) {
      engine.Step(kFrame);
      seen.push_back(read());
    }
    return seen;
  }

  void StepFrames(int count) {
    for (int i = 0; i < count; ++i) engine.Step(kFrame);
  }

  engine::LogCapture log;
  engine::Engine engine;
  std::shared_ptr<Loomkit::GComponent> panel;
  std::shared_ptr<Loomkit::GImage> image;
  std::shared_ptr<Loomkit::GTextField> text;
};

}  // namespace Vexel::testing

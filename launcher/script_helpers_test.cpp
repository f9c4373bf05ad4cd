/*
 * Exercises the launcher's helper functions directly from C++, without a Lua state. The fixture
 * gives each of its tests a fresh engine, in which the test builds the objects it needs, calls a
 * helper and reads the outcome back from those objects. Most checks run over small tables of input
 * and expected output, and several also cover a null argument. The byte descrambling test needs no
 * engine and so stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/lua_encrypt_util.h"
#include "launcher/particle_system_util.h"
#include "launcher/physics_util.h"
#include "launcher/resource_util.h"
#include "launcher/timeline_util.h"
#include "platform/engine/animator_override_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/texture.h"
#include "platform/engine/transform.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/signal_receiver.h"

namespace Mox::Dravel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

class ScriptHelpersTest : public ::testing::Test {
 protected:
  engine::Engine engine;
};

TEST_F(ScriptHelpersTest, SetStartColorUnpacksTheChannelsAndKeepsTheAlphaAsAByte) {
  // Red is the lowest byte, then green, blue and alpha: 0x800000FF is red 255 with alpha 128. With
  // alphaBool false the top byte is ignored and the earlier alpha is clamped and rounded to a
  // byte: 0.25 * 255 = 63.75 gives 64, 1.5 gives 255 and -1 gives 0.
  const struct {
    std::uint32_t color;
    bool alphaBool;
    float alphaBefore;
    engine::Color expected;
  } cases[] = {
      {0x800000FFu, true, 1, {1, 0, 0, 128 / 255.0f}},
      {0x800000FFu, false, 0.5f, {1, 0, 0, 128 / 255.0f}},
      {0x00FF8000u, false, 0.25f, {0, 128 / 255.0f, 1, 64 / 255.0f}},
      {0xFF000000u, false, 1.5f, {0, 0, 0, 1}},
      {0x0000FF00u, false, -1, {0, 1, 0, 0}},
  };
  auto* particles = engine::GameObject::Create("fx")->AddComponent<engine::ParticleSystem>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color);
    // Set anew for each row, because the particle system is shared and the previous row's alpha
    // would otherwise feed into this one.
    particles->SetStartColor({0.3f, 0.3f, 0.3f, c.alphaBefore});
    ParticleSystemUtil::SetStartColor(particles, c.color, c.alphaBool);
    const engine::Color set = particles->startColor();
    EXPECT_FLOAT_EQ(set.r, c.expected.r);
    EXPECT_FLOAT_EQ(set.g, c.expected.g);
    EXPECT_FLOAT_EQ(set.b, c.expected.b);
    EXPECT_FLOAT_EQ(set.a, c.expected.a);
  }
  EXPECT_THROW(ParticleSystemUtil::SetStartColor(nullptr, 0, true), std::invalid_argument);
}

TEST_F(ScriptHelpersTest, RayCastsGiveTheHitTransformAndPlaneDistances) {
  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->SetPosition({0, 0, 5});
  target->AddComponent<engine::BoxCollider>();
  const engine::Vector3 origin{0, 0, 0};
  const struct {
    engine::Vector3 direction;
    engine::Transform* hit;
    float planeDistance;
  } rays[] = {
      {{0, 0, 1}, target->transform(), 5},
      {{0, 1, 0}, nullptr, 0},
      {{0, 0, -1}, nullptr, -5},
  };
  // The plane faces +z through z = 5. From the origin, a ray along +z meets it at 5, one along -z
  // gives the signed distance -5, and one along y runs parallel and gives 0.
  const engine::Plane plane({0, 0, 1}, {0, 0, 5});
  for (const auto& row : rays) {
    const engine::Ray ray{origin, row.direction};
    EXPECT_EQ(PhysicsUtil::GetRaycastTransform(ray), row.hit);
    EXPECT_FLOAT_EQ(PhysicsUtil::GetRaycastDistance(plane, ray), row.planeDistance);
  }
}

TEST_F(ScriptHelpersTest, ValidityAndSceneObjectTests) {
  engine::GameObject* live = engine::GameObject::Create("live");
  engine::GameObject* gone = engine::GameObject::Create("gone");
  engine::DestroyImmediate(gone);
  auto* texture = engine.CreateObject<engine::Texture2D>("t", 2, 2);
  // Scene object here means a live GameObject itself: its transform is valid yet does not count.
  // The pointer to the destroyed object must answer false to both questions, as null does.
  const struct {
    const char* what;
    engine::Object* object;
    bool valid;
    bool sceneObject;
  } rows[] = {
      {"live object", live, true, true},
      {"destroyed object", gone, false, false},
      {"component", live->transform(), true, false},
      {"texture", texture, true, false},
      {"none", nullptr, false, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ResourceUtil::isValid(row.object), row.valid) << row.what;
    EXPECT_EQ(ResourceUtil::isSceneObject(row.object), row.sceneObject) << row.what;
  }
}

TEST_F(ScriptHelpersTest, AddClipToControllerOverridesTheNamedBaseClip) {
  auto* run = engine.CreateObject<engine::AnimationClip>("run", 1.0f);
  auto* dash = engine.CreateObject<engine::AnimationClip>("dash", 0.5f);
  auto* base = engine.CreateObject<engine::AnimatorController>("hero");
  base->AddClip(run);
  auto* controller = engine.CreateObject<engine::AnimatorOverrideController>("skin");
  // The base controller must already hold the clip "run", since the override is keyed by the base
  // clip's name and not by that of its replacement, "dash".
  controller->SetRuntimeAnimatorController(base);
  ResourceUtil::addClipToController(controller, dash, "run");
  EXPECT_EQ(controller->GetClip("run"), dash);
  EXPECT_THROW(ResourceUtil::addClipToController(nullptr, dash, "run"), std::invalid_argument);
}

// Each registration replaces the reactions on the receiver, so of the authored listener, the first
// callback and the second, just the second may still be heard.
TEST_F(ScriptHelpersTest, RegisterSignalCallbackLeavesOneReactionPerSignalForTheLastCallback) {
  engine::GameObject* object = engine::GameObject::Create("show");
  auto* director = object->AddComponent<sequencer::Director>();
  auto* receiver = object->AddComponent<sequencer::SignalReceiver>();
  const auto hit = sequencer::SignalAsset::Named("hit");
  const auto end = sequencer::SignalAsset::Named("final");
  int authored = 0;
  for (const auto& signal : {hit, end}) {
    sequencer::Reaction reaction;
    // The listeners here hold references to locals, so signals may be raised only while this test
    // body runs.
    reaction.AddListener([&authored] { ++authored; });
    receiver->AddReaction(signal, std::move(reaction));
  }
  std::vector<std::string> first;
  std::vector<std::string> second;
  TimelineUtil::RegisterSignalCallback(
      director, [&first](const std::string& name) { first.push_back(name); });
  TimelineUtil::RegisterSignalCallback(
      director, [&second](const std::string& name) { second.push_back(name); });

  // Replacing moves a signal to the end: {hit, final} becomes {final, hit} after the first step
  // and {hit, final} again after the second. Revisiting a signal during the walk would upset this
  // order.
  const auto signals = receiver->GetRegisteredSignals();
  ASSERT_EQ(signals.size(), 2u);
  EXPECT_EQ(signals[0], hit) << "each signal visited once keeps the order";
  for (const auto& signal : signals) {
    ASSERT_NE(receiver->GetReaction(signal.get()), nullptr);
    EXPECT_EQ(receiver->GetReaction(signal.get())->listenerCount(), 1);
    receiver->OnNotify(*signal);
  }
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<std::string>{"hit", "final"}));
  EXPECT_EQ(authored, 0) << "the old reactions are gone";

  // With no receiver on the object one is added, but there are no signals to walk, so it stays
  // without reactions. A null director returns before any of this.
  engine::GameObject* bare = engine::GameObject::Create("bare");
  TimelineUtil::RegisterSignalCallback(bare->AddComponent<sequencer::Director>(),
                                       [](const std::string&) {});
  ASSERT_NE(bare->GetComponent<sequencer::SignalReceiver>(), nullptr) << "added";
  EXPECT_TRUE(bare->GetComponent<sequencer::SignalReceiver>()->GetRegisteredSignals().empty());
  EXPECT_NO_THROW(TimelineUtil::RegisterSignalCallback(nullptr, [](const std::string&) {}));
}

// Input is changed only when it starts with the two bytes "NB". The signature alone leaves an
// empty payload, and a single "N" is too short to be signed, so it comes back as it was.
TEST(LuaEncryptUtilTest, DescramblesOnlySignedBytes) {
  const struct {
    const char* what;
    Bytes in;
    Bytes out;
  } cases[] = {
      {"no signature", BytesOf("print(1)"), BytesOf("print(1)")},
      {"signature alone", BytesOf("NB"), {}},
      {"one byte", BytesOf("N"), BytesOf("N")},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(LuaEncryptUtil::GetDecryptBytes(c.in), c.out) << c.what;

  const Bytes script = BytesOf("return 'scrambled'");
  Bytes signed_ = BytesOf("NB");
  // XOR with the same key undoes itself, so scrambling here mirrors the descrambling. The key
  // depends on the payload length without the signature: 18 bytes for this script, not 20.
  for (std::uint8_t byte : script) {
    signed_.push_back(byte ^ LuaEncryptUtil::PayloadKey(script.size()));
  }
  // Guards the round trip below: a key of zero would leave the payload unchanged and let that
  // check pass without any descrambling.
  EXPECT_NE(Bytes(signed_.begin() + 2, signed_.end()), script);
  EXPECT_EQ(LuaEncryptUtil::GetDecryptBytes(signed_), script) << "a round trip";
}

}  // namespace
}  // namespace Mox::Dravel

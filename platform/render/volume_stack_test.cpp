/*
 * Builds volumes in an engine, blends them and reads the outcome from the manager's stack. A test
 * fills profiles through GlobalVolume, marks parameters as overridden, then calls Blended(), which
 * runs one update and returns the EveryKind component. The stack is reached through a shared
 * accessor, so the tests rely on each update putting the defaults back before it blends.
 * Parameters and profiles are also tested on their own, without a blend.
 */
#include "platform/render/volume_stack.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/builtin_effects.h"
#include "platform/render/volume.h"

namespace render {
namespace {

// A component with one parameter of each kind, to watch the blend rule per kind.
class EveryKind final : public VolumeComponent {
 public:
  EveryKind() { DeclareParameters({&number, &clamped, &count, &offset, &tint}); }

  // The defaults of number and count differ from zero, so a reset to defaults can be told from a
  // zeroed value.
  FloatParameter number{1};
  ClampedFloatParameter clamped{0, 0, 10};
  ClampedIntParameter count{2, 1, 8};
  Vector2Parameter offset{{0, 0}};
  ColorParameter tint{{0, 0, 0, 1}};
};

class VolumeStackTest : public ::testing::Test {
 protected:
  // Runs before each test, when the engine member already exists; the same types are thus
  // registered again for every test.
  VolumeStackTest() {
    RegisterBuiltinEffects();
    VolumeComponentTypes::Register<EveryKind>();
  }

  // Does not call SetIsGlobal: it relies on a new Volume being global, and the local case turns
  // that off.
  Volume* GlobalVolume(float weight, float priority) {
    auto* volume = engine::GameObject::Create("volume")->AddComponent<Volume>();
    volume->SetProfile(engine.CreateObject<VolumeProfile>());
    volume->SetWeight(weight);
    volume->SetPriority(priority);
    return volume;
  }

  // Returns the stack's own component, so a reference kept by a test shows the values of the
  // latest update.
  const EveryKind& Blended() {
    VolumeManager::instance().Update();
    return *VolumeManager::instance().stack().GetComponent<EveryKind>();
  }

  engine::Engine engine;
};

TEST(VolumeParameterTest, ClampedSettersClampConstructorsStoreOverrideMarks) {
  ClampedFloatParameter clamped{0.5f, 0, 1};
  clamped.SetValue(3);
  EXPECT_EQ(clamped.value(), 1);
  clamped.SetValue(-3);
  EXPECT_EQ(clamped.value(), 0);
  EXPECT_FALSE(clamped.overrideState());
  clamped.Override(0.25f);
  EXPECT_TRUE(clamped.overrideState());
  EXPECT_EQ(clamped.value(), 0.25f);

  // The range is 1 to 16: 40 survives construction, but Override(40) clamps to 16.
  ClampedIntParameter count{40, 1, 16};
  EXPECT_EQ(count.value(), 40) << "the constructor stores the value as given";
  count.Override(40);
  EXPECT_EQ(count.value(), 16);
  MinFloatParameter intensity{0, 0};
  intensity.SetValue(-1);
  EXPECT_EQ(intensity.value(), 0);
}

TEST_F(VolumeStackTest, ProfilesHoldOneComponentPerTypeWithOrWithoutOverrides) {
  auto* profile = engine.CreateObject<VolumeProfile>();
  Bloom* bloom = nullptr;
  EXPECT_FALSE(profile->Has<Bloom>());
  EXPECT_FALSE(profile->TryGet(bloom));
  Bloom* added = profile->Add<Bloom>(true);
  EXPECT_TRUE(added->intensity.overrideState());
  EXPECT_TRUE(added->scatter.overrideState());
  // Adding a type twice gives back the component already there, so three calls leave two
  // components.
  EXPECT_EQ(profile->Add<Bloom>(), added);
  ASSERT_TRUE(profile->TryGet(bloom));
  EXPECT_EQ(bloom, added);
  auto* adjustments = profile->Add<ColorAdjustments>();
  EXPECT_FALSE(adjustments->contrast.overrideState());
  EXPECT_EQ(profile->components().size(), 2u);

  EXPECT_EQ(profile->Add(typeid(Bloom)).get(), added);
  std::shared_ptr<VolumeComponent> kind = profile->Add(typeid(EveryKind), true);
  ASSERT_NE(dynamic_cast<EveryKind*>(kind.get()), nullptr);
  EXPECT_TRUE(kind->parameters().front()->overrideState());
  EXPECT_EQ(profile->Add(typeid(int)), nullptr) << "not a registered component type";
  EXPECT_EQ(profile->components().size(), 3u);
}

TEST_F(VolumeStackTest, WithoutVolumesTheStackHoldsEachTypesDefaults) {
  auto* volume = GlobalVolume(1, 0);
  volume->profile()->Add<EveryKind>(true)->number.SetValue(5);
  // Puts 5 into the stack first, so the 1 below proves that disabling the volume brings the
  // default back.
  Blended();
  volume->SetEnabled(false);
  const EveryKind& stack = Blended();
  EXPECT_EQ(stack.number.value(), 1);
  EXPECT_EQ(stack.count.value(), 2);
  EXPECT_EQ(VolumeManager::instance().stack().GetComponent<Bloom>()->scatter.value(), 0.7f);
}

TEST_F(VolumeStackTest, GlobalVolumesBlendByPriorityWithTheirWeights) {
  // Made first, blended last: the higher priority wins over creation order.
  auto* high = GlobalVolume(0.5f, 2);
  // Blends first: lerp(1, 9, 1) leaves 9 for the other volume to start from. The offset then goes
  // from (2, 4) halfway to (0, 0), giving (1, 2).
  auto* low = GlobalVolume(1, 1);
  EveryKind* lowKind = low->profile()->Add<EveryKind>(true);
  lowKind->number.SetValue(9);
  lowKind->clamped.SetValue(4);
  lowKind->count.SetValue(6);
  lowKind->offset.SetValue({2, 4});
  lowKind->tint.SetValue({1, 1, 1, 1});
  // Added without the override flag: clamped and tint stay unmarked here, so the values of low
  // survive.
  EveryKind* highKind = high->profile()->Add<EveryKind>();
  highKind->number.Override(3);
  highKind->count.Override(8);
  highKind->offset.Override({0, 0});

  const EveryKind& stack = Blended();
  EXPECT_FLOAT_EQ(stack.number.value(), 6) << "lerp(9, 3, 0.5)";
  EXPECT_FLOAT_EQ(stack.clamped.value(), 4) << "not overridden on the later volume";
  EXPECT_EQ(stack.count.value(), 8) << "an int takes the value";
  EXPECT_EQ(stack.offset.value(), (engine::Vector2{1, 2}));
  EXPECT_EQ(stack.tint.value(), (engine::Color{1, 1, 1, 1}));
}

TEST_F(VolumeStackTest, EqualPrioritiesBlendInCreationOrder) {
  auto* first = GlobalVolume(1, 0);
  auto* second = GlobalVolume(1, 0);
  first->profile()->Add<EveryKind>()->count.Override(3);
  second->profile()->Add<EveryKind>()->count.Override(7);
  EXPECT_EQ(Blended().count.value(), 7);
}

TEST_F(VolumeStackTest, InactiveComponentsLocalVolumesAndZeroWeightsContributeNothing) {
  auto* inactive = GlobalVolume(1, 0);
  inactive->profile()->Add<EveryKind>(true)->number.SetValue(5);
  inactive->profile()->Add<Bloom>(true)->intensity.SetValue(2);
  EveryKind* kind = nullptr;
  inactive->profile()->TryGet(kind);
  // Its number of 5 is overridden and the weight is 1, so this flag alone keeps the default 1.
  kind->active = false;
  auto* local = GlobalVolume(1, 1);
  local->SetIsGlobal(false);
  local->profile()->Add<EveryKind>()->count.Override(5);
  auto* weightless = GlobalVolume(0, 2);
  weightless->profile()->Add<EveryKind>()->count.Override(6);

  EXPECT_EQ(Blended().number.value(), 1);
  EXPECT_EQ(Blended().count.value(), 2);
  EXPECT_FLOAT_EQ(VolumeManager::instance().stack().GetComponent<Bloom>()->intensity.value(), 2)
      << "the same profile's active component still counts";
}

TEST_F(VolumeStackTest, ATypeNotRegisteredIsMissingFromTheStack) {
  class Unregistered final : public VolumeComponent {};
  // The update has filled the stack by now, so null comes from the failed type lookup and not from
  // an empty stack.
  VolumeManager::instance().Update();
  EXPECT_EQ(VolumeManager::instance().stack().GetComponent<Unregistered>(), nullptr);
}

}  // namespace
}  // namespace render

/*
 * Builds small particle hierarchies, seeds them through the controller's constructor and reads the
 * seeds back from the systems. The cases cover the numbering order, sub-emitters that form a loop,
 * and the limits of a zero seed and a null system.
 */
#include "effects/particle_system_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Vexel {
namespace {

class ParticleSystemControllerTest : public ::testing::Test {
 protected:
  engine::ParticleSystem* System(const std::string& name,
                                 engine::ParticleSystem* parent = nullptr) {
    engine::GameObject* object = engine::GameObject::Create(name);
    if (parent != nullptr) object->transform()->SetParent(parent->transform());
    return object->AddComponent<engine::ParticleSystem>();
  }

  // Reading a seed also checks that automatic seeding is off, without which the fixed number would
  // not count.
  static std::uint32_t FixedSeed(const engine::ParticleSystem* system) {
    EXPECT_FALSE(system->useAutoRandomSeed()) << system->name();
    return system->randomSeed();
  }

  engine::Engine engine;
};

TEST_F(ParticleSystemControllerTest, ChildrenTakeTheNextSeedsTheSystemTheLastAndSubEmittersFollow) {
  engine::ParticleSystem* system = System("fx_burst");
  engine::ParticleSystem* first = System("first", system);
  engine::ParticleSystem* second = System("second", system);
  engine::ParticleSystem* sub = System("sub");
  system->AddSubEmitter(sub);
  // Playing beforehand gives the checks at the end something to see: seeding must stop the system
  // and reset its emitting time.
  system->Play();

  ParticleSystemController controller(10, system);

  EXPECT_EQ(FixedSeed(first), 11u);
  EXPECT_EQ(FixedSeed(second), 12u);
  EXPECT_EQ(FixedSeed(system), 12u);
  EXPECT_EQ(FixedSeed(sub), 13u);
  EXPECT_FALSE(system->isPlaying()) << "stopped and cleared before the seed is set";
  EXPECT_EQ(system->emittingTime(), 0);
}

TEST_F(ParticleSystemControllerTest, ASubEmitterLeadingBackToASystemBeingSeededIsSkipped) {
  engine::ParticleSystem* system = System("fx_loop");
  engine::ParticleSystem* child = System("child", system);
  engine::ParticleSystem* sub = System("sub");
  system->AddSubEmitter(sub);
  // Both links lead back to the root while it is still being seeded, one from its child and one
  // from its sub-emitter. Without the skip, either would recurse for ever.
  child->AddSubEmitter(system);
  sub->AddSubEmitter(system);

  ParticleSystemController controller(10, system);

  EXPECT_EQ(FixedSeed(child), 11u);
  EXPECT_EQ(FixedSeed(system), 11u);
  EXPECT_EQ(FixedSeed(sub), 12u) << "sub-emitter 0: the system's seed + 1";
}

TEST_F(ParticleSystemControllerTest, ASeedOfZeroIsKeptAsOneOnTheController) {
  engine::ParticleSystem* system = System("fx_zero");
  ParticleSystemController controller(0, system);
  EXPECT_EQ(controller.randomSeed, 1u);
  // The raising to 1 applies to the controller's field; the system receives the number as passed.
  EXPECT_EQ(FixedSeed(system), 0u);
  // A null system still stores the seed, and nothing else happens.
  ParticleSystemController none(7, nullptr);
  EXPECT_EQ(none.randomSeed, 7u);
}

}  // namespace
}  // namespace Vexel

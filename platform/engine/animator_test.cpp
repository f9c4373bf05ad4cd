/*
 * Checks the two halves of the animator: the record of states it was asked to play, and the
 * delivery of clip events. For delivery, a probe component with one method per argument form is
 * registered with reflection and put on the same object as the animator. What the probe writes
 * down then shows which events arrived, in which order and with which argument.
 */
#include "platform/engine/animator.h"

#include <gtest/gtest.h>

#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/format.h"
#include "platform/engine/game_object.h"
#include "platform/reflect/class_builder.h"

namespace engine {
namespace {

TEST(AnimatorTest, RecordsTheStatesItIsAskedToPlay) {
  Engine engine;
  auto* animator = GameObject::Create("hero")->AddComponent<Animator>();
  EXPECT_EQ(animator->currentState(), "");
  animator->Play("idle");
  animator->Play("attack");
  // A state asked for again is a new entry, so the record holds three entries and not two.
  animator->Play("idle");
  EXPECT_EQ(animator->currentState(), "idle");
  EXPECT_EQ(animator->playedStates(), (std::vector<std::string>{"idle", "attack", "idle"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Writes down the events it receives: one method takes the event, one its text, one nothing.
class EventProbe final : public Behaviour {
 public:
  std::vector<std::string> received;
};

// The registry is process-wide, so the lookup before the class declaration keeps a second call
// from declaring the probe twice.
void RegisterProbe() {
  reflect::Registry& registry = reflect::Registry::Global();
  RegisterEngineTypes(registry);
  RegisterAssetTypes(registry);
  if (registry.Find<EventProbe>() != nullptr) return;
  reflect::Class<EventProbe>("engine_test.EventProbe", registry)
      .Base<Behaviour>()
      .Method("Hit",
              [](EventProbe& p, const AnimationEvent& e) {
                // The expected strings rely on Format writing 0.2f as "0.2" and 0.0f as "0".
                p.received.push_back(Format("Hit {0} {1}", e.time, e.stringParameter));
              })
      .Method("Say", [](EventProbe& p, std::string text) { p.received.push_back("Say " + text); })
      .Method("Tick", [](EventProbe& p) { p.received.push_back("Tick"); });
}

TEST(AnimatorTest, FiresTheClipsEventsInTheSpanInTimeOrderByFunctionName) {
  Engine engine;
  RegisterProbe();
  GameObject* hero = GameObject::Create("hero");
  auto* animator = hero->AddComponent<Animator>();
  auto* probe = hero->AddComponent<EventProbe>();
  auto* clip = engine.CreateObject<AnimationClip>("attack", 1.0f);
  // Added out of time order on purpose. The two events at 0.5 are expected in the order they were
  // added, "Say" before "Tick".
  clip->AddEvent({0.5f, "Say", "late"});
  clip->AddEvent({0.2f, "Hit", "early"});
  clip->AddEvent({0.5f, "Tick", ""});
  clip->AddEvent({0.0f, "Hit", "start"});
  clip->AddEvent({0.7f, "Missing", ""});
  auto* controller = engine.CreateObject<AnimatorController>("c");
  controller->AddClip(clip);
  animator->SetRuntimeAnimatorController(controller);
  // Checks just the link from animator to clips; FireClipEvents is handed its clip directly and
  // does not consult the controller.
  ASSERT_EQ(animator->runtimeAnimatorController()->animationClips().size(), 1u);

  // The span (0, 0.5] takes the events at 0.2 and 0.5 and leaves out those at 0 and 0.7. The
  // animator is a component of the hero too, but adds nothing to the count of 3.
  EXPECT_EQ(animator->FireClipEvents(*clip, 0, 0.5f), 3);
  EXPECT_EQ(probe->received, (std::vector<std::string>{"Hit 0.2 early", "Say late", "Tick"}));
  probe->received.clear();
  // With a start below zero the event at 0 falls inside the span.
  EXPECT_EQ(animator->FireClipEvents(*clip, -1, 0), 1);
  EXPECT_EQ(probe->received, (std::vector<std::string>{"Hit 0 start"}));
}

}  // namespace
}  // namespace engine

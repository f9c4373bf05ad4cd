/*
 * Drives the listener through its static functions and fires clip events by hand over a time span,
 * so no frames need to run. Callbacks append "who key" to one log, which lets a test check who was
 * called, with which key and in what order. Other checks look at the events left on the clips,
 * since these outlive the listeners. The cases cover name and time fallbacks, duplicates, shared
 * clips, changes during a dispatch and absent parts.
 */
#include "ui/animator_event_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/reflect/registry.h"
#include "ui/ui_script_types.h"

namespace Mox::Dravel {
namespace {

using Callback = AnimatorEventListener::AnimationEventCallback;

// An animator whose controller holds attack (1.5 s) then idle (2 s).
class AnimatorEventListenerTest : public ::testing::Test {
 protected:
  // The types are registered before any object is made, as the clip's event names its receiving
  // method only by text. Attack is added to the controller first, which makes it the clip that
  // empty and unknown names fall back to.
  AnimatorEventListenerTest() {
    reflect::Registry& registry = reflect::Registry::Global();
    engine::RegisterEngineTypes(registry);
    engine::RegisterAssetTypes(registry);
    RegisterUiScriptTypes(registry);
    attack = engine.CreateObject<engine::AnimationClip>("attack", 1.5f);
    idle = engine.CreateObject<engine::AnimationClip>("idle", 2.0f);
    controller = engine.CreateObject<engine::AnimatorController>("hero");
    controller->AddClip(attack);
    controller->AddClip(idle);
    animator = MakeAnimator("hero");
  }

  // Each animator made here gets the same controller and therefore the same clips, which the
  // sharing test relies on.
  engine::Animator* MakeAnimator(const char* name) {
    auto* made = engine::GameObject::Create(name)->AddComponent<engine::Animator>();
    made->SetRuntimeAnimatorController(controller);
    return made;
  }

  // The label is copied into the callback, so it outlives this call; the log is reached through
  // the fixture.
  Callback Record(std::string who) {
    return Callback([this, who](const std::string& key) { calls.push_back(who + " " + key); });
  }

  std::vector<std::string> ClipKeys(const engine::AnimationClip* clip) const {
    std::vector<std::string> keys;
    for (const auto& event : clip->events()) keys.push_back(event.stringParameter);
    return keys;
  }

  engine::Engine engine;
  engine::AnimationClip* attack = nullptr;
  engine::AnimationClip* idle = nullptr;
  engine::AnimatorController* controller = nullptr;
  engine::Animator* animator = nullptr;
  std::vector<std::string> calls;
};

TEST_F(AnimatorEventListenerTest, AnEmptyNameAndMinusOneMeanTheFirstClipAtItsEnd) {
  const Callback a = Record("a");
  AnimatorEventListener::addEventListener(animator, a, "", -1);
  ASSERT_EQ(attack->events().size(), 1u);
  EXPECT_EQ(attack->events()[0].time, 1.5f);
  EXPECT_EQ(attack->events()[0].functionName, "onAnimatorEvent");
  EXPECT_EQ(ClipKeys(attack), (std::vector<std::string>{"attack_1.5"}));
  // The span from 1 to 1.5 includes its upper end, so an event exactly at the clip's end fires.
  animator->FireClipEvents(*attack, 1, 1.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a attack_1.5"}));

  AnimatorEventListener::removeEventListener(animator, a, "", -1);
  animator->FireClipEvents(*attack, 1, 1.5f);
  // The event fires again but finds an empty list, so the log keeps its single entry.
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(attack->events().size(), 1u) << "the clip keeps its event";
}

TEST_F(AnimatorEventListenerTest, KeysNameTheClipAndTheTimeAndUnknownNamesFallBackToTheFirst) {
  AnimatorEventListener::addEventListener(animator, Record("a"), "idle", 0.5f);
  AnimatorEventListener::addEventListener(animator, Record("b"), "nothing", 0.25f);
  AnimatorEventListener::addEventListener(animator, Record("c"), "idle", -1);
  // The -1 became idle's length of 2 s, and the key prints it as "2" without decimals.
  EXPECT_EQ(ClipKeys(idle), (std::vector<std::string>{"idle_0.5", "idle_2"}));
  EXPECT_EQ(ClipKeys(attack), (std::vector<std::string>{"attack_0.25"}));
  animator->FireClipEvents(*idle, 0, 2);
  animator->FireClipEvents(*attack, 0, 2);
  // Within one clip the calls follow the event times, 0.5 before 2. The attack call comes last
  // because that clip is fired second.
  EXPECT_EQ(calls, (std::vector<std::string>{"a idle_0.5", "c idle_2", "b attack_0.25"}));
}

TEST_F(AnimatorEventListenerTest, OneCallbackAddedTwiceIsCalledOncePerEvent) {
  const Callback a = Record("a");
  AnimatorEventListener::addEventListener(animator, a, "attack", 0.5f);
  AnimatorEventListener::addEventListener(animator, a, "attack", 0.5f);
  animator->FireClipEvents(*attack, 0, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a attack_0.5"}));
}

TEST_F(AnimatorEventListenerTest, ObjectsSharingAClipEachGetItsEventUnderOneKey) {
  engine::Animator* other = MakeAnimator("other");
  AnimatorEventListener::addEventListener(animator, Record("hero"), "attack", 0.5f);
  AnimatorEventListener::addEventListener(other, Record("other"), "attack", 0.5f);
  // The second object has an empty map of its own, so it is the look at the clip's events that
  // prevents a duplicate.
  EXPECT_EQ(attack->events().size(), 1u);
  animator->FireClipEvents(*attack, 0, 1);
  other->FireClipEvents(*attack, 0, 1);
  // Each firing reaches only the callbacks of the animator it was fired on, though both use the
  // same key.
  EXPECT_EQ(calls, (std::vector<std::string>{"hero attack_0.5", "other attack_0.5"}));
}

TEST_F(AnimatorEventListenerTest, AfterRemovingAllAnAddFindsTheClipsEventAndAddsNoSecond) {
  AnimatorEventListener::addEventListener(animator, Record("a"), "attack", 0.5f);
  AnimatorEventListener::removeAllListeners(animator);
  // The component itself remains; only its map is emptied. The next add therefore takes the path
  // for a new key and has to notice the event already on the clip.
  EXPECT_TRUE(animator->GetComponent<AnimatorEventListener>()->eventDict.empty());
  AnimatorEventListener::addEventListener(animator, Record("b"), "attack", 0.5f);
  EXPECT_EQ(attack->events().size(), 1u);
  animator->FireClipEvents(*attack, 0, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b attack_0.5"}));
}

TEST_F(AnimatorEventListenerTest, ListenersMayRemoveThemselvesOrEverythingDuringADispatch) {
  // Declared before it is assigned because the callback captures itself by reference in order to
  // name itself for removal. It must stay alive through both firings.
  Callback self;
  self = Callback([this, &self](const std::string& key) {
    calls.push_back("self " + key);
    AnimatorEventListener::removeEventListener(animator, self, "attack", 0.5f);
  });
  AnimatorEventListener::addEventListener(animator, self, "attack", 0.5f);
  AnimatorEventListener::addEventListener(animator, Callback([this](const std::string&) {
                                            calls.push_back("all");
                                            AnimatorEventListener::removeAllListeners(animator);
                                          }),
                                          "attack", 0.5f);
  AnimatorEventListener::addEventListener(animator, Record("last"), "attack", 0.5f);
  animator->FireClipEvents(*attack, 0, 1);
  animator->FireClipEvents(*attack, 0, 1);
  // In the first firing, "self" leaves the list and "all" empties the map, yet "last" is still
  // called, because the dispatch holds on to its list. The second firing finds no key, so the log
  // stays at three entries.
  EXPECT_EQ(calls, (std::vector<std::string>{"self attack_0.5", "all", "last attack_0.5"}));
}

TEST_F(AnimatorEventListenerTest, WithoutAControllerOrClipsNothingHappens) {
  engine::Animator* bare = engine::GameObject::Create("bare")->AddComponent<engine::Animator>();
  AnimatorEventListener::addEventListener(bare, Record("a"), "", -1);
  // The component exists by now, since it is added before the clip is looked up; only its map
  // shows that the add had no effect.
  EXPECT_TRUE(bare->GetComponent<AnimatorEventListener>()->eventDict.empty());
  bare->SetRuntimeAnimatorController(engine.CreateObject<engine::AnimatorController>("empty"));
  AnimatorEventListener::addEventListener(bare, Record("a"), "", -1);
  EXPECT_TRUE(bare->GetComponent<AnimatorEventListener>()->eventDict.empty());
  AnimatorEventListener::addEventListener(nullptr, Record("a"), "", -1);
  AnimatorEventListener::addEventListener(animator, Callback(), "", -1);
  // A null animator or an empty callback is turned away before the component would be created, so
  // this animator has none.
  EXPECT_EQ(animator->GetComponent<AnimatorEventListener>(), nullptr);
}

}  // namespace
}  // namespace Mox::Dravel

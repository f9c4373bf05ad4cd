/*
 * Checks what registration with reflection makes possible: copying a template tree, sending a
 * message by method name, and reading engine objects by member name. The fixture registers the
 * engine types and one test component before each test, then the test builds its objects in the
 * fixture's engine. A second component type stays unregistered, so the tests also show what is
 * skipped. Warnings and errors are read back from the log capture.
 */
#include "platform/engine/engine_types.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/access.h"

namespace engine {
namespace {

// A component with the kinds of fields templates carry.
class Spinner : public Behaviour {
 public:
  int speed = 0;
  std::string label;
  Vector3 axis;
  Ref<GameObject> target;
  // Starts at -1, which no test gives to speed, so "Awake never ran" can be told apart from "Awake
  // saw the default 0".
  int speedSeenInAwake = -1;
  std::vector<std::string> messages;

  // Keeps the speed as it was on waking, which shows whether Instantiate had filled the fields by
  // then.
  void Awake() override { speedSeenInAwake = speed; }
  void OnHit(std::string what) { messages.push_back("hit " + what); }
  void Reset() { messages.push_back("reset"); }
  void Fail() { throw std::runtime_error("no spinning today"); }
};

// Has no registered type, so a template copy leaves it out with a warning and SendMessage passes
// over it.
class Unlisted : public Behaviour {};

class EngineTypesTest : public ::testing::Test {
 protected:
  EngineTypesTest() {
    RegisterEngineTypes();
    // speedSeenInAwake and messages are not listed, so reflection does not know them and a copy
    // starts with its own values.
    reflect::Class<Spinner>("engine.tests.Spinner")
        .Base<Behaviour>()
        .Constructor<>()
        .Field("speed", &Spinner::speed)
        .Field("label", &Spinner::label)
        .Field("axis", &Spinner::axis)
        .Field("target", &Spinner::target)
        .Method("OnHit", &Spinner::OnHit)
        .Method("Reset", &Spinner::Reset)
        .Method("Fail", &Spinner::Fail);
  }

  // Declared before the engine, so it is built first and destroyed last and also covers what the
  // engine logs while starting and shutting down.
  LogCapture log;
  Engine engine;
};

TEST_F(EngineTypesTest, InstantiateCopiesTheTreeFieldsAndInnerReferences) {
  GameObject* original = GameObject::CreateTemplate("hero");
  GameObject* arm = GameObject::Create("arm");
  arm->transform()->SetParent(original->transform(), false);
  arm->transform()->SetLocalPosition({1, 2, 3});
  arm->SetActive(false);
  GameObject* outside = GameObject::Create("outside");
  auto* spinner = original->AddComponent<Spinner>();
  spinner->speed = 7;
  spinner->label = "fast";
  spinner->axis = {0, 1, 0};
  // This reference stays inside the tree, while the arm's own one below leaves it. The copy must
  // redirect the first to its new arm and keep the second.
  spinner->target = Ref<GameObject>(arm);
  auto* armSpinner = arm->AddComponent<Spinner>();
  armSpinner->target = Ref<GameObject>(outside);
  original->AddComponent<Unlisted>();

  GameObject* parent = GameObject::Create("parent");
  // Off the origin, so that mixing up world and local positions would show: the copied arm must
  // still read 1, 2, 3 locally.
  parent->transform()->SetPosition({100, 0, 0});
  GameObject* copy = Instantiate(original, parent->transform());

  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "hero(Clone)");
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  Transform* copiedArm = copy->transform()->Find("arm");
  ASSERT_NE(copiedArm, nullptr);
  EXPECT_NE(copiedArm, arm->transform());
  EXPECT_EQ(copiedArm->localPosition(), (Vector3{1, 2, 3}));
  EXPECT_FALSE(copiedArm->gameObject()->activeSelf());

  auto* copied = copy->GetComponent<Spinner>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->speed, 7);
  EXPECT_EQ(copied->label, "fast");
  EXPECT_EQ(copied->axis, (Vector3{0, 1, 0}));
  EXPECT_EQ(copied->target.get(), copiedArm->gameObject()) << "points into the copy";
  EXPECT_EQ(copied->speedSeenInAwake, 7) << "created after its fields were set";
  // GetComponent ignores the active flag, so the Spinner on the inactive arm is found.
  EXPECT_EQ(copiedArm->gameObject()->GetComponent<Spinner>()->target.get(), outside)
      << "a reference out of the tree stays";
  EXPECT_EQ(copy->GetComponent<Unlisted>(), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Warning, "Instantiate: a component of hero"));
  EXPECT_EQ(spinner->speedSeenInAwake, -1) << "the template's own components never woke";
}

TEST_F(EngineTypesTest, SendMessageReachesEveryComponentThatHasTheMethod) {
  GameObject* object = GameObject::Create("PersistRoot");
  auto* first = object->AddComponent<Spinner>();
  auto* second = object->AddComponent<Spinner>();
  object->AddComponent<Unlisted>();

  // Only the two Spinners count. Unlisted has no registered type, and the object's Transform has
  // no such method.
  EXPECT_EQ(object->SendMessage("OnHit", "wall"), 2);
  EXPECT_EQ(object->SendMessage("Reset"), 2);
  EXPECT_EQ(object->SendMessage("Missing", "x"), 0);
  EXPECT_EQ(first->messages, (std::vector<std::string>{"hit wall", "reset"}));
  EXPECT_EQ(second->messages, first->messages);

  // Both Spinners throw, so neither counts as a receiver. Unlike the 0 for "Missing", which is
  // silent, this 0 comes with logged errors.
  EXPECT_EQ(object->SendMessage("Fail"), 0);
  EXPECT_TRUE(log.Contains(LogType::Error, "no spinning today"));
}

TEST_F(EngineTypesTest, EngineObjectsAreReachableByMemberName) {
  GameObject* object = GameObject::Create("box");
  object->transform()->SetLocalPosition({4, 5, 6});
  reflect::Value transform = reflect::Reference(object->transform());

  reflect::Result name = reflect::Get(transform, "name");
  ASSERT_TRUE(name) << name.error;
  EXPECT_EQ(name.value.AsString(), "box");
  reflect::Result position = reflect::Get(transform, "localPosition");
  ASSERT_TRUE(position) << position.error;
  EXPECT_EQ(*reflect::As<Vector3>(position.value.AsObject()), (Vector3{4, 5, 6}));
  // An empty Value passes as a null parent. The box is a root already, so only the success of the
  // call is checked.
  EXPECT_TRUE(reflect::Call(transform, "SetParent", {reflect::Value()}));

  // Destroying the box ends its Transform too, so the reference made earlier must report NotAlive
  // instead of the old name.
  DestroyImmediate(object);
  reflect::Result dead = reflect::Get(transform, "name");
  EXPECT_EQ(dead.failure, reflect::Result::Failure::NotAlive) << "destroyed counts as none";
}

}  // namespace
}  // namespace engine

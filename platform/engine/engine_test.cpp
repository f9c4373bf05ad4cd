/*
 * Steps a real engine by hand and checks what becomes of objects, components, transforms and time.
 * Recorder components append the handlers they receive to one event list, reached through a
 * pointer that the fixture sets and clears. A test builds objects, steps the frame or destroys
 * something, then takes the list and compares it, so which handlers ran and in what sequence are
 * checked together. Tests that compare whole frames pick the frame length and the fixed delta so
 * that the number of fixed steps is known.
 */
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace engine {
namespace {

// Points at the running fixture's event list and is null outside a fixture. Components are built
// by AddComponent without arguments here, so they reach the list through this pointer.
std::vector<std::string>* journal = nullptr;

// Writes each handler it receives to the journal as "<name>.<handler>".
class Recorder : public Behaviour {
 public:
  // Run after the handler has been noted, so whatever a hook causes appears in the journal behind
  // the handler that caused it.
  std::function<void()> onUpdate;
  std::function<void()> onDestroy;

 protected:
  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy();
  }

 private:
  void Note(const char* what) {
    // The owner's name is read even from OnDestroy, so the game object must still be usable while
    // its components are being told.
    if (journal) journal->push_back(gameObject()->name() + "." + what);
  }
};

// Fails in each Update, to show that an exception stays within the handler that threw it.
class Thrower : public Behaviour {
 protected:
  void Update() override { throw std::runtime_error("update failed"); }
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { journal = &events; }
  // Members are destroyed in reverse order, events before engine. Clearing the pointer first keeps
  // a handler that runs while the engine goes down from writing to a list that no longer exists.
  ~EngineTest() override { journal = nullptr; }

  // Hands over the events so far and leaves the list empty, so each comparison covers only what
  // happened since the previous call.
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  // Declared ahead of the engine, so it is built before it and outlives it.
  LogCapture log;
  Engine engine;
  std::vector<std::string> events;
};

TEST_F(EngineTest, DestroyedObjectsCountAsNone) {
  GameObject* object = GameObject::Create("a");
  auto* recorder = object->AddComponent<Recorder>();
  Ref<GameObject> objectRef(object);
  Ref<Recorder> componentRef(recorder);

  // Only queues the object: the reference still counts as set until the last stage of the next
  // Step, while DestroyImmediate below takes effect before it returns.
  Destroy(object);
  EXPECT_TRUE(objectRef) << "Destroy waits for the end of the frame";
  engine.Step(0.02);
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef) << "a component goes with its object";
  EXPECT_EQ(componentRef.get(), nullptr);

  GameObject* other = GameObject::Create("b");
  Ref<GameObject> otherRef(other);
  DestroyImmediate(other);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(GameObject::Find("b"), nullptr);
}

TEST_F(EngineTest, LifeCycleRunsInItsOrder) {
  GameObject* object = GameObject::Create("a");
  object->AddComponent<Recorder>();
  EXPECT_EQ(Take(), std::vector<std::string>{"a.Awake"}) << "created runs at add time";

  // With a fixed delta equal to the frame length, each 0.02 s frame covers exactly one fixed step,
  // hence one FixedUpdate per frame in the lists below.
  Time::SetFixedDeltaTime(0.02f);
  engine.Step(0.02);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  engine.Step(0.02);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  engine.DeliverPause(true);
  engine.DeliverQuit();
  DestroyImmediate(object);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Pause", "a.Quit", "a.OnDestroy"}));
}

TEST_F(EngineTest, ComponentAddedDuringAFrameStartsInTheNext) {
  GameObject* first = GameObject::Create("a");
  auto* recorder = first->AddComponent<Recorder>();
  // Two frames of 0.01 s add up to 0.02 s, far below a fixed step of 1 s, so no FixedUpdate enters
  // the expected list.
  Time::SetFixedDeltaTime(1);
  recorder->onUpdate = [&] {
    // Cleared on its first run, otherwise the second frame would add another "b".
    recorder->onUpdate = nullptr;
    GameObject::Create("b")->AddComponent<Recorder>();
  };
  engine.Step(0.01);
  engine.Step(0.01);
  // In the first frame b only wakes, in the middle of a's Update, and gets neither Update nor
  // LateUpdate because it has not started. The second frame starts b before the updates, which
  // then run in creation order, a before b.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.Start", "a.Update", "b.Awake",
                                              "a.LateUpdate", "b.Start", "a.Update", "b.Update",
                                              "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(EngineTest, InactiveObjectsWaitToStartAndSkipFrames) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  // The child's own flag stays set; it is inactive only through its parent. Awake still runs when
  // the component is added, but Start waits for the first frame in which the whole chain is
  // active.
  parent->SetActive(false);
  Time::SetFixedDeltaTime(1);
  child->AddComponent<Recorder>();
  engine.Step(0.01);
  EXPECT_EQ(Take(), std::vector<std::string>{"c.Awake"});
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  engine.Step(0.01);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(EngineTest, AFailingHandlerIsLoggedAndTheFrameGoesOn) {
  // Created before the recorder, so its exception comes earlier in the same Update pass. The
  // recorder's LateUpdate as the last event proves that the later stages still ran.
  GameObject::Create("t")->AddComponent<Thrower>();
  GameObject::Create("a")->AddComponent<Recorder>();
  engine.Step(0.01);
  EXPECT_TRUE(log.Contains(LogType::Exception, "update failed"));
  EXPECT_EQ(Take().back(), "a.LateUpdate");
}

TEST_F(EngineTest, DestroyingATreeTellsEveryPartWhileAllAreAlive) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  bool childAliveDuringParentDestroy = false;
  // The hook looks at the child from inside the parent's OnDestroy, which is the earliest handler
  // of the destruction. A tree destroyed piece by piece would show up here as a dead reference.
  parent->AddComponent<Recorder>()->onDestroy = [&] {
    childAliveDuringParentDestroy = Alive(child);
  };
  child->AddComponent<Recorder>();
  // Drops the two Awake entries so that only the destruction is compared.
  Take();
  DestroyImmediate(parent);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDestroy", "c.OnDestroy"}));
  EXPECT_TRUE(childAliveDuringParentDestroy);
  EXPECT_FALSE(Alive(child)) << "the child is gone with its parent";
}

TEST_F(EngineTest, RemovingAComponentKeepsItsObject) {
  GameObject* object = GameObject::Create("a");
  auto* recorder = object->AddComponent<Recorder>();
  DestroyImmediate(recorder);
  EXPECT_TRUE(Alive(object));
  EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(object->components().size(), 1u) << "only the transform is left";
  // A transform cannot be removed by itself like the recorder above: the attempt is reported as an
  // error in the log.
  DestroyImmediate(object->transform());
  EXPECT_TRUE(log.Contains(LogType::Error, "transform"));
}

TEST_F(EngineTest, SceneLoadKeepsOnlyWhatPersists) {
  GameObject* kept = GameObject::Create("PersistRoot");
  GameObject* keptChild = GameObject::Create("child");
  keptChild->transform()->SetParent(kept->transform());
  // Called on the root only; the child moves to the kept scene along with it, as the last check
  // shows.
  DontDestroyOnLoad(kept);
  GameObject* dropped = GameObject::Create("level");
  Ref<GameObject> droppedRef(dropped);

  // The load takes effect within the call: the dropped object is gone with no Step in between.
  SceneManager::LoadScene("Battle");
  EXPECT_FALSE(droppedRef);
  EXPECT_EQ(GameObject::Find("PersistRoot"), kept);
  EXPECT_EQ(GameObject::Find("PersistRoot/child"), keptChild);
  EXPECT_EQ(SceneManager::GetActiveScene()->name, "Battle");
  EXPECT_TRUE(keptChild->scene()->keptAcrossLoads);
}

TEST_F(EngineTest, FindsByNameAndTypeAmongActiveSceneObjects) {
  GameObject* root = GameObject::Create("root");
  GameObject* hidden = GameObject::Create("hidden");
  GameObject* deep = GameObject::Create("deep");
  hidden->transform()->SetParent(root->transform());
  deep->transform()->SetParent(hidden->transform());
  auto* deepRecorder = deep->AddComponent<Recorder>();
  GameObject* sibling = GameObject::Create("sibling");
  sibling->transform()->SetParent(root->transform());
  auto* siblingRecorder = sibling->AddComponent<Recorder>();
  // A template belongs to no scene, so searches by type skip it even with inactive objects
  // included, and its recorder never wakes. AllObjects still counts it: 5 objects + 5 transforms +
  // 3 recorders = 13.
  GameObject* templateObject = GameObject::CreateTemplate("template");
  templateObject->AddComponent<Recorder>();

  // The search goes root, hidden, deep and only then sibling, so the deeper recorder wins over the
  // nearer one.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), deepRecorder) << "depth first";
  hidden->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), siblingRecorder) << "active only";
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), deepRecorder);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(GameObject::Find("deep"), nullptr) << "inactive objects are not found by name";
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 1u) << "templates are not in a scene";
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(engine.AllObjects().size(), 13u) << "5 objects, their transforms, 3 recorders";
  EXPECT_EQ(Take(), (std::vector<std::string>{"deep.Awake", "sibling.Awake"}))
      << "template components get no life cycle";
}

TEST_F(EngineTest, ReparentingKeepsWorldOrLocalValues) {
  GameObject* parent = GameObject::Create("p");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  parent->transform()->SetEulerAngles({0, 90, 0});
  GameObject* first = GameObject::Create("first");
  GameObject* child = GameObject::Create("c");
  first->transform()->SetParent(parent->transform());
  child->transform()->SetPosition({10, 0, 2});

  // Keeping world values means new local ones: under a parent at (10, 0, 0), turned 90 degrees
  // about y and scaled by 2, the world point (10, 0, 2) becomes local (-1, 0, 0), and the local
  // scale becomes 0.5 so that the world scale stays 1.
  child->transform()->SetParent(parent->transform(), true);
  EXPECT_EQ(parent->transform()->GetChild(1), child->transform()) << "last child";
  Vector3 world = child->transform()->position();
  EXPECT_NEAR(world.x, 10, 1e-4);
  EXPECT_NEAR(world.z, 2, 1e-4);
  EXPECT_NEAR(child->transform()->lossyScale().x, 1, 1e-4);

  GameObject* other = GameObject::Create("o");
  other->transform()->SetLocalPosition({1, 0, 0});
  // Keeping local values moves the object in the world: (1, 0, 0) is scaled to (2, 0, 0), turned
  // to (0, 0, -2), then shifted to (10, 0, -2). The inverse transform has to undo these steps in
  // reverse.
  other->transform()->SetParent(parent->transform(), false);
  EXPECT_EQ(other->transform()->localPosition(), (Vector3{1, 0, 0}));
  world = other->transform()->position();
  EXPECT_NEAR(world.x, 10, 1e-4) << "x turned by 90 degrees about y and doubled";
  EXPECT_NEAR(world.z, -2, 1e-4);
  Vector3 back = parent->transform()->InverseTransformPoint(world);
  EXPECT_NEAR(back.x, 1, 1e-4);
  EXPECT_EQ(parent->transform()->Find("first"), first->transform());
}

TEST(EulerAngles, RoundTripAsTheInspectorShowsThem) {
  const Vector3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},  {0, 0, 60},
                           {10, 20, 30}, {350, 10, 200}, {80, 270, 5}};
  for (Vector3 angles : cases) {
    Vector3 read = Quaternion::Euler(angles).eulerAngles();
    Quaternion again = Quaternion::Euler(read);
    Quaternion first = Quaternion::Euler(angles);
    // Different angles can describe one rotation, and q and -q are the same rotation too. So the
    // quaternions are compared, not the angles, and a dot product of either 1 or -1 passes.
    float dot = again.x * first.x + again.y * first.y + again.z * first.z + again.w * first.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4) << angles.x << "," << angles.y << "," << angles.z;
    EXPECT_GE(read.x, 0);
    EXPECT_LT(read.y, 360);
  }
  Vector3 simple = Quaternion::Euler({10, 20, 30}).eulerAngles();
  EXPECT_NEAR(simple.x, 10, 1e-3);
  EXPECT_NEAR(simple.y, 20, 1e-3);
  EXPECT_NEAR(simple.z, 30, 1e-3);
  Vector3 turned = Quaternion::Euler({0, 90, 0}) * Vector3::forward();
  EXPECT_NEAR(turned.x, 1, 1e-5) << "y turns forward towards right";
}

TEST_F(EngineTest, TimeScalesGameTimeOnly) {
  Time::SetTimeScale(0.5f);
  engine.Step(0.1);
  EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-6);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-6);
  Time::SetTimeScale(1);
  engine.Step(5.0);
  EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6) << "a long frame is capped";
  // Real time is neither scaled nor capped: 0.1 + 5.0 = 5.1, although game time advanced by less.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 5.1, 1e-6);
  EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(EngineTest, FrameStepsRunAtTheirPhase) {
  GameObject::Create("a")->AddComponent<Recorder>();
  Take();
  // The hooks are added out of frame order on purpose of the check: their phase decides when they
  // run, not the order of registration. They write to the same list as the recorder, which shows
  // how they interleave with its handlers.
  engine.AddFrameStep(FramePhase::AfterLateUpdate, [&] { events.push_back("after-late"); });
  int before = engine.AddFrameStep(FramePhase::BeforeUpdate, [&] { events.push_back("before"); });
  engine.AddFrameStep(FramePhase::AfterUpdate, [&] { events.push_back("after"); });
  engine.Step(0.001);
  EXPECT_EQ(Take(), (std::vector<std::string>{"before", "a.Start", "a.Update", "after",
                                              "a.LateUpdate", "after-late"}));
  engine.RemoveFrameStep(before);
  engine.Step(0.001);
  // With the hook gone, the frame opens with Update, since Start ran in the first frame and is not
  // repeated.
  EXPECT_EQ(Take().front(), "a.Update");
}

}  // namespace
}  // namespace engine

/*
 * Checks the template builder end to end: JSON text goes in, and the tests read the resulting
 * objects, component fields and error strings. The fixture registers a component type with one
 * field of each kind the tests need, and three tests build the same description to look at its
 * tree, its fields and an instance of it. The last test feeds in faulty descriptions and counts
 * objects to see that none are left over.
 */
#include "platform/engine/object_template.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// A component with the kinds of fields template descriptions set.
class TemplatePart : public Behaviour {
 public:
  int speed = 0;
  float weight = 0;
  bool armed = false;
  std::string label;
  // The defaults are distinct and not zero, so a test can tell a member that was kept from one
  // that was reset.
  Vector3 axis{7, 8, 9};
  std::vector<int> steps;
  Ref<GameObject> target;
  Ref<Transform> anchor;
};

class ObjectTemplateTest : public ::testing::Test {
 protected:
  // Runs for each test, after the members below are constructed, so the engine already exists when
  // the types are registered.
  ObjectTemplateTest() {
    RegisterEngineTypes();
    reflect::Class<TemplatePart>("engine.tests.TemplatePart")
        .Base<Behaviour>()
        .Constructor<>()
        .Field("speed", &TemplatePart::speed)
        .Field("weight", &TemplatePart::weight)
        .Field("armed", &TemplatePart::armed)
        .Field("label", &TemplatePart::label)
        .Field("axis", &TemplatePart::axis)
        .Field("steps", &TemplatePart::steps)
        .Field("target", &TemplatePart::target)
        .Field("anchor", &TemplatePart::anchor);
  }

  int LiveGameObjects() const { return int(engine.FindObjectsOfType<GameObject>(true).size()); }

  // Declared before the engine, so it is constructed first and destroyed last, and spans the
  // engine's whole lifetime.
  LogCapture log;
  Engine engine;
};

// "target" names an object that comes later in the text and is inactive, so it resolves only if
// references wait for the full tree and inactive objects are found. The empty path in "anchor"
// means the root, whose Transform is what the field can hold.
constexpr const char* kHero = R"({
  "name": "hero", "layer": 5, "position": [1, 2, 3], "scale": {"x": 2, "y": 2, "z": 2},
  "components": [{"type": "engine.tests.TemplatePart", "fields": {
      "speed": 4, "weight": 1.5, "armed": true, "label": "sword", "axis": {"y": 1},
      "steps": [3, 1, 2], "target": {"ref": "arm/hand"}, "anchor": {"ref": ""}}}],
  "children": [
    {"name": "arm", "rotation": [0, 90, 0], "children": [{"name": "hand", "active": false}]},
    {"name": "shield", "active": false}
  ]})";

TEST_F(ObjectTemplateTest, BuildsATemplateTreeWithTransformsAndActivity) {
  ObjectTemplate::Result built = ObjectTemplate::BuildFromText(kHero);
  ASSERT_TRUE(built.ok()) << built.error;
  GameObject* hero = built.root;
  EXPECT_TRUE(hero->isTemplate());
  EXPECT_EQ(hero->name(), "hero");
  EXPECT_EQ(hero->layer(), 5);
  EXPECT_EQ(hero->transform()->localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(hero->transform()->localScale(), (Vector3{2, 2, 2}));
  ASSERT_EQ(hero->transform()->childCount(), 2);
  Transform* arm = hero->transform()->GetChild(0);
  EXPECT_EQ(arm->gameObject()->name(), "arm");
  // Compared with a tolerance because the 90 degrees pass through a quaternion and back, which
  // rounds.
  EXPECT_NEAR(arm->localEulerAngles().y, 90, 1e-3);
  Transform* hand = hero->transform()->Find("arm/hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  EXPECT_FALSE(hero->transform()->GetChild(1)->gameObject()->activeSelf());
  // "arm" gives no "active" value, so this checks the default of true, even though its child is
  // inactive.
  EXPECT_TRUE(arm->gameObject()->activeSelf());
}

TEST_F(ObjectTemplateTest, SetsComponentFieldsByNameAndKeepsUnnamedMembersOfValueTypes) {
  ObjectTemplate::Result built = ObjectTemplate::BuildFromText(kHero);
  ASSERT_TRUE(built.ok()) << built.error;
  auto* part = built.root->GetComponent<TemplatePart>();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->speed, 4);
  EXPECT_FLOAT_EQ(part->weight, 1.5f);
  EXPECT_TRUE(part->armed);
  EXPECT_EQ(part->label, "sword");
  // The description gives only y, so 8 becomes 1 while 7 and 9 stay from the component's defaults.
  EXPECT_EQ(part->axis, (Vector3{7, 1, 9}));
  EXPECT_EQ(part->steps, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(part->target.get(), built.root->transform()->Find("arm/hand")->gameObject());
  EXPECT_EQ(part->anchor.get(), built.root->transform());
}

TEST_F(ObjectTemplateTest, AnInstanceCopiesTheFieldsAndPointsIntoTheCopy) {
  ObjectTemplate::Result built = ObjectTemplate::BuildFromText(kHero);
  ASSERT_TRUE(built.ok()) << built.error;
  GameObject* copy = Instantiate(built.root);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());
  auto* part = copy->GetComponent<TemplatePart>();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->label, "sword");
  // The reference must follow the copy: a plain copy of the field would still point at the
  // template's own "hand".
  EXPECT_EQ(part->target.get(), copy->transform()->Find("arm/hand")->gameObject());
}

TEST_F(ObjectTemplateTest, AFaultyDescriptionFailsClearlyAndLeavesNothingBehind) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The cases fail at different stages: the first before an object is made, the second inside a
  // child whose parent already exists, and the "missing" reference only after the whole tree is
  // built. Each expected text is a fragment of the message.
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"name": "a", "children": [{"components": [{"type": "no.Such"}]}]})",
       "unknown component type \"no.Such\""},
      {R"({"components": [{"type": "engine.GameObject"}]})", "engine.GameObject"},
      {R"({"components": [{"type": "engine.tests.TemplatePart", "fields": {"nope": 1}}]})", "nope"},
      {R"({"components": [{"type": "engine.tests.TemplatePart", "fields": {"speed": "x"}}]})",
       "speed"},
      {R"({"components": [{"type": "engine.tests.TemplatePart",
           "fields": {"target": {"ref": "missing"}}}]})",
       "no object at \"missing\""},
      {R"({"position": [1, 2]})", "position"},
  };
  // Taken once and compared after each case, so a leftover object is reported with the description
  // that caused it.
  const int before = LiveGameObjects();
  for (const Case& c : cases) {
    ObjectTemplate::Result built = ObjectTemplate::BuildFromText(c.json);
    EXPECT_FALSE(built.ok()) << c.json;
    EXPECT_NE(built.error.find(c.error), std::string::npos) << built.error;
    // rfind with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(built.error.rfind("object template: ", 0), 0u) << built.error;
    EXPECT_EQ(LiveGameObjects(), before) << c.json;
  }
}

}  // namespace
}  // namespace engine

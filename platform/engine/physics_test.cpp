/*
 * Checks ray distances, hit points and misses against planes, a rotated and scaled 3D box, and an
 * offset 2D box. Objects are placed so that the expected distances can be worked out by hand.
 * Several rays or normals are deliberately not of unit length, to show that distances don't depend
 * on it.
 */
#include "platform/engine/physics.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Holds the engine whose objects the casts search; the plane test needs none and runs without this
// fixture.
class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST(PlaneTest, RayDistanceAheadBehindAndParallel) {
  // The plane is y = 1, given with a normal of length 2.
  const Plane floor({0, 2, 0}, {0, 1, 0});
  struct Case {
    Ray ray;
    bool ahead;
    float enter;
  };
  // From y = 5 the way down is 4, whether the direction has length 1 or 3. The diagonal ray drops
  // 3 from y = 4 and so travels 3 * sqrt(2), about 4.2426.
  const Case cases[] = {
      {{{0, 5, 0}, {0, -1, 0}}, true, 4},           {{{0, 5, 0}, {0, -3, 0}}, true, 4},
      {{{0, 5, 0}, {0, 1, 0}}, false, -4},          {{{0, 5, 0}, {1, 0, 0}}, false, 0},
      {{{3, 4, 0}, {-1, -1, 0}}, true, 4.2426405f},
  };
  for (const Case& c : cases) {
    // The starting value 99 would show up if a failed cast left the distance unwritten.
    float enter = 99;
    EXPECT_EQ(floor.Raycast(c.ray, &enter), c.ahead);
    EXPECT_NEAR(enter, c.enter, 1e-4f);
  }
}

TEST_F(PhysicsTest, RaysHitARotatedScaledBoxInItsObjectsSpace) {
  GameObject* box = GameObject::Create("box");
  box->transform()->SetPosition({10, 0, 0});
  box->transform()->SetEulerAngles({0, 0, 45});
  box->transform()->SetLocalScale({2, 1, 1});
  auto* collider = box->AddComponent<BoxCollider>();
  // Size 2 with scale (2, 1, 1) makes the box 4 long and 2 wide and deep in the world, so it
  // reaches 2, 1 and 1 from its centre.
  collider->size = {2, 2, 2};

  RaycastHit hit;
  // The near face is at z = -1, so a ray from z = -10 enters after 9.
  ASSERT_TRUE(Physics::Raycast({{10, 0, -10}, {0, 0, 2}}, &hit));
  EXPECT_EQ(hit.collider, collider);
  EXPECT_EQ(hit.transform(), box->transform());
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  EXPECT_NEAR(hit.point.z, -1, 1e-4f);
  // Along the box's long axis, turned 45 degrees: 2 out from the centre, not 1.
  EXPECT_TRUE(Physics::Raycast({{10 + 1.6f * 0.7071f, 1.6f * 0.7071f, -10}, {0, 0, 1}}, &hit));
  // The same 1.6 from the centre, now along the short axis, where the box ends at 1.
  EXPECT_FALSE(Physics::Raycast({{10 + 1.6f * 0.7071f, -1.6f * 0.7071f, -10}, {0, 0, 1}}, &hit))
      << "across it, the box is 1 wide";
  EXPECT_FALSE(Physics::Raycast({{10, 0, -10}, {0, 0, -1}}, &hit)) << "behind";
  EXPECT_FALSE(Physics::Raycast({{10, 0, 0}, {0, 0, 1}}, &hit)) << "from inside";

  GameObject* nearer = GameObject::Create("nearer");
  // A unit box at z = -5 stands in front of the first one and is entered at 4.5, before 9.
  nearer->transform()->SetPosition({10, 0, -5});
  nearer->AddComponent<BoxCollider>();
  ASSERT_TRUE(Physics::Raycast({{10, 0, -10}, {0, 0, 1}}, &hit));
  EXPECT_EQ(hit.transform(), nearer->transform());
  // Deactivating the front object takes it out of the search and the ray reaches the box behind
  // it.
  nearer->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({{10, 0, -10}, {0, 0, 1}}, &hit));
  EXPECT_EQ(hit.transform(), box->transform());
}

TEST_F(PhysicsTest, RaysCrossTwoDimensionalBoxesInTheirPlane) {
  GameObject* card = GameObject::Create("card");
  card->transform()->SetPosition({0, 0, 5});
  card->transform()->SetLocalScale({4, 2, 1});
  auto* collider = card->AddComponent<BoxCollider2D>();
  // The local range 0 to 1 in x becomes 0 to 4 under the scale of 4, while y reaches 1 either way.
  collider->offset = {0.5f, 0};

  // Locally this is (0.975, 0.45): 0.475 from the offset in x and 0.45 in y, both within the half
  // size of 0.5.
  const RaycastHit2D hit = Physics2D::GetRayIntersection({{3.9f, 0.9f, 0}, {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, collider);
  EXPECT_EQ(hit.transform(), card->transform());
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
  EXPECT_NEAR(hit.point.x, 3.9f, 1e-4f);
  // -0.1 is -0.025 locally, which is 0.525 from the offset and so just outside.
  EXPECT_FALSE(Physics2D::GetRayIntersection({{-0.1f, 0, 0}, {0, 0, 1}}))
      << "left of the offset box";
  EXPECT_FALSE(Physics2D::GetRayIntersection({{1, 0, 0}, {1, 0, 0}})) << "along the plane";
  EXPECT_FALSE(Physics2D::GetRayIntersection({{1, 0, 0}, {0, 0, -1}})) << "away from it";
}

}  // namespace
}  // namespace engine

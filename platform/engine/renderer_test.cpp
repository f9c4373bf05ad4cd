/*
 * Checks when a renderer copies its material and that property blocks are passed by value. Two
 * renderers share one material, so a change made through one can be checked against the other.
 */
#include "platform/engine/renderer.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in order, and the next one is created
  // through it.
  Engine engine;
  Material* shared = engine.CreateObject<Material>(nullptr, "glow");
  MeshRenderer* first = GameObject::Create("first")->AddComponent<MeshRenderer>();
  MeshRenderer* second = GameObject::Create("second")->AddComponent<MeshRenderer>();
};

TEST_F(RendererTest, TheOwnMaterialIsCopiedOnceAndBecomesTheSharedOne) {
  shared->SetFloat("_Alpha", 0.5f);
  shared->EnableKeyword("_GLOW");
  first->SetSharedMaterial(shared);
  second->SetSharedMaterial(shared);
  Material* own = first->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name(), "glow (Instance)");
  EXPECT_FLOAT_EQ(own->GetFloat("_Alpha"), 0.5f);
  EXPECT_TRUE(own->IsKeywordEnabled("_GLOW"));
  EXPECT_EQ(first->material(), own) << "copied once";
  EXPECT_EQ(first->sharedMaterial(), own);
  // Writing to the copy must leave the original at 0.5.
  own->SetFloat("_Alpha", 1);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Alpha"), 0.5f);
  EXPECT_EQ(second->sharedMaterial(), shared) << "other renderers keep the shared one";

  // Setting the original again drops the earlier copy, so the next read makes a different object.
  first->SetSharedMaterial(shared);
  EXPECT_NE(first->material(), own) << "a new shared material is copied again";
  EXPECT_EQ(GameObject::Create("bare")->AddComponent<MeshRenderer>()->material(), nullptr)
      << "nothing to copy";
}

TEST_F(RendererTest, PropertyBlocksAreCopiedInAndOut) {
  MaterialPropertyBlock block;
  // A renderer that never had a block hands out an empty one.
  first->GetPropertyBlock(block);
  EXPECT_TRUE(block.isEmpty());
  block.SetColor("_Color", {1, 0, 0, 1});
  block.SetFloat("_Cut", 0.25f);
  first->SetPropertyBlock(block);
  // Clearing the local block after setting it shows that the renderer holds its own copy.
  block.Clear();
  EXPECT_TRUE(first->HasPropertyBlock());
  MaterialPropertyBlock read;
  first->GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_Color"), (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(read.GetFloat("_Cut"), 0.25f);
  EXPECT_FALSE(read.HasProperty("_Other"));
  first->SetPropertyBlock(MaterialPropertyBlock());
  EXPECT_FALSE(first->HasPropertyBlock()) << "an empty block removes the renderer's";
}

}  // namespace
}  // namespace engine

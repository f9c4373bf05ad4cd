/*
 * Drives shaders, materials and renderers by type and member name through the reflection registry,
 * and checks the outcome against the typed C++ getters. The fixture registers the types and one
 * shader. Each test then wraps an engine object in a reflect::Value, calls or sets members by
 * string, and reads the result back from the object or through the registry.
 */
#include "platform/engine/asset_types.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material.h"
#include "platform/engine/renderer.h"
#include "platform/reflect/access.h"

namespace engine {
namespace {

class AssetTypesTest : public ::testing::Test {
 protected:
  AssetTypesTest() {
    RegisterEngineTypes();
    RegisterAssetTypes();
    // Repeated on purpose: a second registration must leave the types usable.
    RegisterAssetTypes();
    Shader::Register("Custom/Lit");
  }
  // The body runs before the engine member is destroyed, so the shaders are dropped while an
  // engine still exists.
  ~AssetTypesTest() override { Shader::Reset(); }

  Engine engine;
};

TEST_F(AssetTypesTest, MaterialsAndShadersAreReachableByMemberName) {
  const reflect::Type* shaderType = reflect::Registry::Global().Find("engine.Shader");
  ASSERT_NE(shaderType, nullptr);
  reflect::Result found = reflect::CallStatic(*shaderType, "Find", {"Custom/Lit"});
  ASSERT_TRUE(found) << found.error;
  EXPECT_EQ(reflect::Get(found.value, "isSupported").value, reflect::Value(true));

  auto* material = engine.CreateObject<Material>(Shader::Find("Custom/Lit"));
  const reflect::Value value(reflect::Reference(material));
  // The argument is a double, while the typed getter below is compared as a float; 0.5 is exact in
  // both.
  ASSERT_TRUE(reflect::Call(value, "SetFloat", {"_Alpha", 0.5}));
  ASSERT_TRUE(reflect::Call(value, "EnableKeyword", {"_GRAY"}));
  EXPECT_FLOAT_EQ(material->GetFloat("_Alpha"), 0.5f);
  EXPECT_TRUE(material->IsKeywordEnabled("_GRAY"));
  EXPECT_EQ(reflect::Call(value, "HasProperty", {"_Alpha"}).value, reflect::Value(true));
  EXPECT_EQ(reflect::Get(value, "shader").value, found.value);
}

TEST_F(AssetTypesTest, ARendererDrawsWithTheMaterialSetByName) {
  auto* material = engine.CreateObject<Material>(Shader::Find("Custom/Lit"));
  Renderer* renderer = GameObject::Create("drawn")->AddComponent<Renderer>();
  const reflect::Value value(reflect::Reference(renderer));
  ASSERT_TRUE(reflect::Set(value, "sharedMaterial", reflect::Reference(material)));
  EXPECT_EQ(renderer->sharedMaterial(), material);
  EXPECT_EQ(reflect::Get(value, "sharedMaterial").value,
            reflect::Value(reflect::Reference(material)));
  // Renderer's own registration does not list gameObject, so this read also covers lookup through
  // its registered bases.
  EXPECT_EQ(reflect::Get(value, "gameObject").value,
            reflect::Value(reflect::Reference(renderer->gameObject())));
}

}  // namespace
}  // namespace engine

/*
 * Checks that materials and shader variables move from a separately created shader to the
 * registered one of the same name. Both shaders are called "Custom/UI", so the tests compare
 * pointers, not names, to see whether a redirect took place.
 */
#include "assets/asset_shader_helper.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"

namespace Mox::Dravel {
namespace {

// Materials that came with a content copy of a shader get the app's own one.
class AssetShaderHelperTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs and destroyed after the destructor's body, so
  // registering and resetting both happen while it exists.
  AssetShaderHelperTest() { engine::Shader::Register("Custom/UI"); }
  ~AssetShaderHelperTest() override { engine::Shader::Reset(); }

  engine::Material* WithContentShader() {
    auto* copy = engine.CreateObject<engine::Shader>("Custom/UI", engine::Shader::Description{});
    return engine.CreateObject<engine::Material>(copy);
  }

  engine::Engine engine;
};

TEST_F(AssetShaderHelperTest, ActiveRenderersOfAnObjectAreRedirected) {
  engine::GameObject* root = engine::GameObject::Create("root");
  engine::GameObject* shown = engine::GameObject::Create("shown");
  engine::GameObject* hidden = engine::GameObject::Create("hidden");
  shown->transform()->SetParent(root->transform());
  hidden->transform()->SetParent(root->transform());
  hidden->SetActive(false);
  engine::Material* shownMaterial = WithContentShader();
  engine::Material* hiddenMaterial = WithContentShader();
  // Kept before the redirect, so that the hidden material can be shown to hold the same pointer
  // afterwards.
  engine::Shader* content = hiddenMaterial->shader();
  shown->AddComponent<engine::Renderer>()->SetSharedMaterial(shownMaterial);
  hidden->AddComponent<engine::Renderer>()->SetSharedMaterial(hiddenMaterial);

  AssetShaderHelper::ShaderRedirect(root);
  EXPECT_EQ(shownMaterial->shader(), engine::Shader::Find("Custom/UI"));
  EXPECT_EQ(hiddenMaterial->shader(), content) << "the default search skips inactive objects";
}

TEST_F(AssetShaderHelperTest, MaterialsAndShaderVariablesAreRedirected) {
  engine::Material* material = WithContentShader();
  // A separate copy of the pointer: redirecting the material does not touch it, so it needs its
  // own call below.
  engine::Shader* variable = material->shader();
  AssetShaderHelper::ShaderRedirect(material);
  EXPECT_EQ(material->shader(), engine::Shader::Find("Custom/UI"));

  AssetShaderHelper::Redirect(variable);
  EXPECT_EQ(variable, engine::Shader::Find("Custom/UI"));
  // Null must return at the first check, before the type tests.
  AssetShaderHelper::ShaderRedirect(nullptr);
  // The empty reference gives a live material with no shader, whose name must not be read.
  engine::Material* bare = engine.CreateObject<engine::Material>(engine::Ref<engine::Shader>());
  AssetShaderHelper::Redirect(bare);
  EXPECT_EQ(bare->shader(), nullptr) << "a material without shader is left alone";
}

}  // namespace
}  // namespace Mox::Dravel

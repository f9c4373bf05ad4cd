/*
 * Checks materials and the shader registry they lean on, with two registered shaders: one
 * supported with three declared properties, one unsupported with none. Tests look shaders up by
 * name, set values or keywords and read them back. Registrations and global keywords are held by
 * Shader's static calls, not by a test's objects, so the fixture resets them.
 */
#include "platform/engine/material.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/shader.h"

namespace engine {
namespace {

class MaterialTest : public ::testing::Test {
 protected:
  MaterialTest() {
    Shader::Register("Custom/Lit", {true, {"_MainTex", "_Color", "_Glossiness"}});
    Shader::Register("Custom/Tessellated", {false, {}});
  }
  // Runs while the engine member still exists, since members are destroyed after this body.
  ~MaterialTest() override { Shader::Reset(); }

  Engine engine;
};

TEST_F(MaterialTest, ShadersAreFoundByKnownNameOnlyOneObjectPerName) {
  Shader* lit = Shader::Find("Custom/Lit");
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->name(), "Custom/Lit");
  EXPECT_TRUE(lit->isSupported());
  // A second lookup gives the same object, not a new one of the same name.
  EXPECT_EQ(Shader::Find("Custom/Lit"), lit);
  ASSERT_NE(Shader::Find("Custom/Tessellated"), nullptr);
  EXPECT_FALSE(Shader::Find("Custom/Tessellated")->isSupported());
  EXPECT_EQ(Shader::Find("Nobody/Knows"), nullptr);
}

TEST_F(MaterialTest, ADestroyedShaderIsMadeAnewOnTheNextFind) {
  Shader* first = Shader::Find("Custom/Lit");
  // Only the object goes; the registration stays, so the name can be found again.
  engine.DestroyImmediate(first);
  Shader* second = Shader::Find("Custom/Lit");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetInstanceID(), first->GetInstanceID());
}

TEST_F(MaterialTest, PropertiesKeepTheirValuesByKind) {
  auto* material = engine.CreateObject<Material>(Shader::Find("Custom/Lit"), "hero");
  auto* texture = engine.CreateObject<Texture2D>("skin", 4, 4);
  material->SetMainTexture(texture);
  material->SetFloat("_Glossiness", 0.25f);
  // Neither this name nor _Wind is declared by the shader; a material takes undeclared names too.
  material->SetInt("_Stencil", 3);
  material->SetVector("_Wind", {1, 2, 3, 4});
  material->SetColor("_Color", {1, 0.5f, 0, 1});

  EXPECT_EQ(material->mainTexture(), texture);
  EXPECT_EQ(material->GetTexture(Material::kMainTextureProperty), texture);
  EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(material->GetInt("_Stencil"), 3);
  EXPECT_EQ(material->GetVector("_Wind"), (Vector4{1, 2, 3, 4}));
  EXPECT_EQ(material->GetColor("_Color"), (Color{1, 0.5f, 0, 1}));
  EXPECT_FLOAT_EQ(material->GetFloat("_Unset"), 0.0f);
}

TEST_F(MaterialTest, HasPropertyAnswersForDeclaredAndSetPropertiesOnly) {
  auto* material = engine.CreateObject<Material>(Shader::Find("Custom/Lit"));
  // Declared by the shader but never set on this material.
  EXPECT_TRUE(material->HasProperty("_Color"));
  EXPECT_FALSE(material->HasProperty("_Outline"));
  material->SetFloat("_Outline", 1);
  EXPECT_TRUE(material->HasProperty("_Outline"));

  // With no shader and no values, nothing can answer for the name.
  auto* bare = engine.CreateObject<Material>(nullptr);
  EXPECT_EQ(bare->shader(), nullptr);
  EXPECT_FALSE(bare->HasProperty("_Color"));
}

TEST_F(MaterialTest, KeywordsSwitchOnAndOff) {
  auto* material = engine.CreateObject<Material>(Shader::Find("Custom/Lit"));
  material->EnableKeyword("_EMISSION");
  material->EnableKeyword("_ALPHATEST_ON");
  material->DisableKeyword("_ALPHATEST_ON");
  // Was never enabled, so this must change nothing; the list below is left with _EMISSION alone.
  material->DisableKeyword("_NEVER_ON");

  EXPECT_TRUE(material->IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(material->IsKeywordEnabled("_ALPHATEST_ON"));
  EXPECT_EQ(material->shaderKeywords(), std::vector<std::string>{"_EMISSION"});
}

// These keywords are switched through Shader's static calls, with no material involved.
TEST_F(MaterialTest, GlobalKeywordsSwitchForEveryShaderUntilReset) {
  Shader::EnableKeyword("HIGH");
  Shader::EnableKeyword("LOWEND");
  Shader::DisableKeyword("LOWEND");
  Shader::DisableKeyword("_NEVER_ON");
  EXPECT_TRUE(Shader::IsKeywordEnabled("HIGH"));
  EXPECT_FALSE(Shader::IsKeywordEnabled("LOWEND"));
  Shader::Reset();
  EXPECT_FALSE(Shader::IsKeywordEnabled("HIGH"));
}

// A global because an observer is a plain function pointer and can't carry state of its own.
std::vector<std::string> observedWrites;

// Copies the property name, as the view need not outlive the call. Recording x and w is enough to
// show the layout: float and int leave w at 0, vector and colour fill it.
void RecordWrite(const Material& material, const Material::PropertyWrite& write) {
  observedWrites.push_back(material.name() + " " + std::string(write.property) + " " +
                           std::to_string(static_cast<int>(write.kind)) + " " +
                           std::to_string(write.value.x) + " " + std::to_string(write.value.w));
}

TEST_F(MaterialTest, TheWriteObserverHearsEachNumericWriteWithItsValue) {
  observedWrites.clear();
  auto* material = engine.CreateObject<Material>(Shader::Find("Custom/Lit"), "m");
  // Written before the observer is set, so it is missing from the list below.
  material->SetFloat("_Before", 1);
  material->SetWriteObserver(&RecordWrite);
  material->SetFloat("_Glossiness", 0.5f);
  material->SetInt("_Stencil", 3);
  material->SetVector("_Wind", {1, 2, 3, 4});
  material->SetColor("_Color", {0.25f, 0, 0, 1});
  // Kinds print as 0 to 3 in enum order; the int 3 arrives as 3.000000 and the colour's alpha as
  // w.
  EXPECT_EQ(observedWrites,
            (std::vector<std::string>{
                "m _Glossiness 0 0.500000 0.000000", "m _Stencil 1 3.000000 0.000000",
                "m _Wind 2 1.000000 4.000000", "m _Color 3 0.250000 1.000000"}));
  EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.5f);
}

}  // namespace
}  // namespace engine

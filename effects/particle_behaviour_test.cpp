/*
 * Checks how clip and stencil state travels from a UI material to tracked particle materials and
 * renderers. The fixture builds one UI object with two particle children on a single shared
 * material. Tests change the owner material, run InternalUpdate by hand and inspect the result.
 * Play mode selects the path under test: tracked materials while playing, property blocks
 * otherwise.
 */
#include "effects/particle_behaviour.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material_property_block.h"

namespace Vexel {
namespace {

using PB = ParticleBehaviour;

// A UI object's engine object with its mesh renderer and material, and particle renderers
// under it that share one particle material.
class ParticleBehaviourTest : public ::testing::Test {
 protected:
  ParticleBehaviourTest() {
    target = engine::GameObject::Create("target");
    // The UI renderer sits on the target itself, so the owner lookup finds it before the particle
    // renderers on the children.
    uiRenderer = target->AddComponent<engine::MeshRenderer>();
    owner = Material("ui");
    uiRenderer->SetSharedMaterial(owner);
    particleMaterial = Material("spark");
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* fx = engine::GameObject::Create("fx_spark");
      fx->transform()->SetParent(target->transform());
      auto* renderer = fx->AddComponent<engine::ParticleSystemRenderer>();
      renderer->SetSharedMaterial(particleMaterial);
      particles.push_back(renderer);
    }
    behaviour = target->AddComponent<PB>();
  }
  // Play mode is set through static calls on Application, so the reset keeps a test that switches
  // it off from affecting the next.
  ~ParticleBehaviourTest() override { engine::Application::Reset(); }

  engine::Material* Material(const char* name) {
    return engine.CreateObject<engine::Material>(nullptr, name);
  }

  // The owner clips softly to (1, 2, 3, 4) with softness (5, 6, 0, 0) and stencil 1, 3, 2, 255.
  void SoftClip(engine::Material* material) {
    // Only the soft keyword is enabled, so the clip box reaches the particles through the soft
    // branch alone.
    material->EnableKeyword(PB::kSoftClipped);
    material->SetVector(PB::kClipBox, {1, 2, 3, 4});
    material->SetVector(PB::kClipSoftness, {5, 6, 0, 0});
    material->SetFloat(PB::kStencil, 1);
    material->SetFloat(PB::kStencilComp, 3);
    material->SetFloat(PB::kStencilOp, 2);
    material->SetFloat(PB::kStencilReadMask, 255);
  }

  // The order is reference, comparison, operation and read mask, matching the expected {1, 3, 2,
  // 255} for a material set up by SoftClip.
  static std::vector<float> Stencil(const engine::Material& m) {
    return {m.GetFloat(PB::kStencil), m.GetFloat(PB::kStencilComp), m.GetFloat(PB::kStencilOp),
            m.GetFloat(PB::kStencilReadMask)};
  }

  engine::Engine engine;
  engine::GameObject* target;
  engine::MeshRenderer* uiRenderer;
  engine::Material* owner;
  engine::Material* particleMaterial;
  std::vector<engine::ParticleSystemRenderer*> particles;
  PB* behaviour;
};

TEST_F(ParticleBehaviourTest, SoftClippingReachesEveryTrackedMaterialAndGoesWithTheClipBox) {
  // shareMaterialBool is still false here, so each renderer contributes its own copy and the list
  // holds two separate materials.
  for (auto* renderer : particles) behaviour->addMaterial(renderer);
  SoftClip(owner);
  behaviour->InternalUpdate();
  ASSERT_EQ(behaviour->materials.size(), 2u);
  for (const auto& tracked : behaviour->materials) {
    EXPECT_TRUE(tracked->IsKeywordEnabled(PB::kSoftClipped));
    EXPECT_FALSE(tracked->IsKeywordEnabled(PB::kClipped));
    EXPECT_EQ(tracked->GetVector(PB::kClipBox), (engine::Vector4{1, 2, 3, 4}));
    EXPECT_EQ(tracked->GetVector(PB::kClipSoftness), (engine::Vector4{5, 6, 0, 0}));
    EXPECT_EQ(Stencil(*tracked), (std::vector<float>{1, 3, 2, 255}));
  }

  // The owner moves from soft to hard clipping. The tracked materials gain the hard keyword and
  // keep the soft one, because a pass with a clip box never disables keywords.
  owner->DisableKeyword(PB::kSoftClipped);
  owner->EnableKeyword(PB::kClipped);
  owner->SetVector(PB::kClipBox, {7, 7, 7, 7});
  behaviour->InternalUpdate();
  for (const auto& tracked : behaviour->materials) {
    EXPECT_TRUE(tracked->IsKeywordEnabled(PB::kClipped));
    EXPECT_TRUE(tracked->IsKeywordEnabled(PB::kSoftClipped)) << "keywords are only enabled";
    EXPECT_EQ(tracked->GetVector(PB::kClipBox), (engine::Vector4{7, 7, 7, 7}));
  }

  // A new material has no clip box property, which sends the pass into the branch that disables
  // both keywords. Swapping it on the renderer also shows that the owner is looked up on every
  // pass.
  engine::Material* unclipped = Material("plain");
  uiRenderer->SetSharedMaterial(unclipped);
  behaviour->InternalUpdate();
  for (const auto& tracked : behaviour->materials) {
    EXPECT_FALSE(tracked->IsKeywordEnabled(PB::kClipped)) << "the owner lost its clip box";
    EXPECT_FALSE(tracked->IsKeywordEnabled(PB::kSoftClipped));
  }
  EXPECT_EQ(behaviour->ownerMaterial.get(), unclipped);
}

TEST_F(ParticleBehaviourTest, SharedMaterialsMakeEveryUserClipAlikeOwnCopiesOnlyTheTrackedOne) {
  for (bool share : {true, false}) {
    // Each round needs a new material; otherwise the keyword enabled in the sharing round would
    // still be on in the second one.
    engine::Material* shared = Material("shared");
    for (auto* renderer : particles) renderer->SetSharedMaterial(shared);
    behaviour->clearMaterial();
    behaviour->shareMaterialBool = share;
    // Only the first renderer is tracked; the second shows whether the change leaked through the
    // common material.
    behaviour->addMaterial(particles[0]);
    SoftClip(owner);
    behaviour->InternalUpdate();
    EXPECT_TRUE(behaviour->materials.at(0)->IsKeywordEnabled(PB::kSoftClipped));
    // Comparing with share covers both rounds: the tracked material is the common one when sharing
    // and a different object when not.
    EXPECT_EQ(behaviour->materials.at(0).get() == shared, share);
    EXPECT_EQ(particles[1]->sharedMaterial()->IsKeywordEnabled(PB::kSoftClipped), share)
        << "the other renderer of the same material, share " << share;
  }
}

TEST_F(ParticleBehaviourTest, OutsidePlayModeTrackedRenderersGetPropertyBlocks) {
  // This makes InternalUpdate take the renderer path, so the test fills the renderer list instead
  // of the material list.
  engine::Application::SetPlaying(false);
  for (auto* renderer : particles) behaviour->addRenderer(renderer);
  SoftClip(owner);
  behaviour->InternalUpdate();
  for (auto* renderer : particles) {
    engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    EXPECT_EQ(block.GetVector(PB::kClipBox), (engine::Vector4{1, 2, 3, 4}));
    EXPECT_EQ(block.GetVector(PB::kClipSoftness), (engine::Vector4{5, 6, 0, 0}));
    EXPECT_EQ(block.GetFloat(PB::kStencilReadMask), 255);
  }
  // The keyword is on the material although the values are not, since blocks cannot hold keywords.
  EXPECT_TRUE(particleMaterial->IsKeywordEnabled(PB::kSoftClipped));
  EXPECT_FALSE(particleMaterial->HasProperty(PB::kClipBox)) << "values go to the blocks only";

  // Losing the clip box must also clear the keywords on the shared material, where they would
  // otherwise outlast the clipping.
  uiRenderer->SetSharedMaterial(Material("plain"));
  behaviour->InternalUpdate();
  EXPECT_FALSE(particleMaterial->IsKeywordEnabled(PB::kSoftClipped));
  EXPECT_FALSE(particleMaterial->IsKeywordEnabled(PB::kClipped));
}

TEST_F(ParticleBehaviourTest, ListsKeepDuplicatesAndForgetTheFirstOccurrence) {
  behaviour->shareMaterialBool = true;
  behaviour->addMaterial(particles[0]);
  behaviour->addMaterial(particles[1]);
  // The null renderer is ignored, so the count stays at 2.
  behaviour->addMaterial(nullptr);
  EXPECT_EQ(behaviour->materials.size(), 2u) << "both renderers share one material";
  // Both entries refer to the same material, and one call drops just one of them: 2 becomes 1.
  behaviour->removeMaterial(particleMaterial);
  EXPECT_EQ(behaviour->materials.size(), 1u);
  behaviour->addRenderer(particles[0]);
  behaviour->addRenderer(particles[1]);
  behaviour->removeRenderer(particles[0]);
  ASSERT_EQ(behaviour->renderers.size(), 1u);
  // The survivor is the second renderer, so removal went by identity and not by position from the
  // end.
  EXPECT_EQ(behaviour->renderers[0].get(), particles[1]);
  behaviour->clearRenderer();
  EXPECT_TRUE(behaviour->renderers.empty());
}

}  // namespace
}  // namespace Vexel

/*
 * Builds one material per usable shader and destroys them with the library. Load does the
 * filtering, the constructor runs it for each field, and the destructor goes through the same
 * fields again.
 */
#include "postfx/material_library.h"

#include "platform/engine/engine.h"
#include "platform/render/internal_material.h"

namespace Mox::Dravel {
namespace {

using Shaders = CustomPostProcessData::Shaders;

// The member pointer picks the shader field, so one function serves every effect. A null result is
// kept as an empty LibraryMaterial.
engine::Material* Load(const CustomPostProcessData* data,
                       engine::Ref<engine::Shader> Shaders::*shader) {
  // Has to come before the shader is read, as data may be null or destroyed.
  if (!engine::Alive(data)) return nullptr;
  engine::Shader* found = (data->shaders.*shader).get();
  if (found == nullptr || !found->isSupported()) return nullptr;
  return render::CreateEngineMaterial(found);
}

}  // namespace

MaterialLibrary::MaterialLibrary(const CustomPostProcessData* data)
    : gaussianBlur(Load(data, &Shaders::gaussianBlur)),
      radialLine(Load(data, &Shaders::radialLine)),
      speedLine(Load(data, &Shaders::speedLine)),
      threshold(Load(data, &Shaders::threshold)),
      ditherPattern(Load(data, &Shaders::ditherPattern)),
      noisePattern(Load(data, &Shaders::noisePattern)),
      radialBlur(Load(data, &Shaders::radialBlur)),
      chromaticDispersion(Load(data, &Shaders::chromaticDispersion)),
      invert(Load(data, &Shaders::invert)),
      distortionTwirl(Load(data, &Shaders::distortionTwirl)),
      manga1(Load(data, &Shaders::manga1)),
      manga2(Load(data, &Shaders::manga2)),
      screenBroken(Load(data, &Shaders::screenBroken)),
      oldMovie(Load(data, &Shaders::oldMovie)),
      cartoonMotionBlur(Load(data, &Shaders::cartoonMotionBlur)),
      filterDistortionRing(Load(data, &Shaders::filterDistortionRing)) {}

MaterialLibrary::~MaterialLibrary() {
  // A feature created again makes a new library: the old materials go with the old one.
  engine::Engine* engine = engine::Engine::TryCurrent();
  if (engine == nullptr) return;
  // The list is written by hand: a material added to the class must be added here too, or the
  // library will not destroy it.
  for (const LibraryMaterial* material :
       {&gaussianBlur, &radialLine, &speedLine, &threshold, &ditherPattern, &noisePattern,
        &radialBlur, &chromaticDispersion, &invert, &distortionTwirl, &manga1, &manga2,
        &screenBroken, &oldMovie, &cartoonMotionBlur, &filterDistortionRing}) {
    // Skips effects that never got a material and materials already destroyed elsewhere.
    if (engine::Material* alive = material->get()) engine->Destroy(alive);
  }
}

}  // namespace Mox::Dravel

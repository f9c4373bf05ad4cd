#pragma once

#include "platform/engine/material.h"
#include "postfx/custom_post_process_data.h"

namespace Mox::Dravel {

// A material the library made, as the pass reads it for each active effect every frame: none
// once destroyed. Testing the weak handle's expiry is a plain load, where locking it would cost
// two atomic updates per effect and frame.
class LibraryMaterial {
 public:
  explicit LibraryMaterial(engine::Material* material) : ref_(material), material_(material) {}

  engine::Material* get() const {
    return ref_.weak().expired() || material_->destroyed() ? nullptr : material_;
  }
  engine::Material* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  engine::Ref<engine::Material> ref_;
  engine::Material* material_;
};

// One material per effect, made once from the data asset's shaders: none where the shader is
// null or not supported on the device, or when there is no data asset. The library destroys its
// materials with itself. Main thread only.
class MaterialLibrary {
 public:
  explicit MaterialLibrary(const CustomPostProcessData* data);
  ~MaterialLibrary();
  MaterialLibrary(const MaterialLibrary&) = delete;
  MaterialLibrary& operator=(const MaterialLibrary&) = delete;

  const LibraryMaterial gaussianBlur;
  const LibraryMaterial radialLine;
  const LibraryMaterial speedLine;
  const LibraryMaterial threshold;
  const LibraryMaterial ditherPattern;
  const LibraryMaterial noisePattern;
  const LibraryMaterial radialBlur;
  const LibraryMaterial chromaticDispersion;
  const LibraryMaterial invert;
  const LibraryMaterial distortionTwirl;
  const LibraryMaterial manga1;
  const LibraryMaterial manga2;
  const LibraryMaterial screenBroken;
  const LibraryMaterial oldMovie;
  const LibraryMaterial cartoonMotionBlur;
  const LibraryMaterial filterDistortionRing;
};

}  // namespace Mox::Dravel

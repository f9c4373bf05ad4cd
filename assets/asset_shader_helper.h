#pragma once

#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "platform/engine/shader.h"

namespace Mox::Dravel {

// Rebinds loaded materials to the app's own shader of the same name. Main thread only.
class AssetShaderHelper {
 public:
  // An object's renderers (active ones, descendants included), a material, or a shader.
  static void ShaderRedirect(engine::Object* obj);
  static void Redirect(engine::Material* mat);
  static void Redirect(engine::Shader*& shader);
};

}  // namespace Mox::Dravel

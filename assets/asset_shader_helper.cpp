/*
 * Points materials and shader variables at the shader that engine::Shader::Find returns for their
 * current shader's name. ShaderRedirect picks the overload by the object's runtime type, and dead
 * objects are left alone.
 */
#include "assets/asset_shader_helper.h"

#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"

namespace Mox::Dravel {

void AssetShaderHelper::ShaderRedirect(engine::Object* obj) {
  if (!engine::Alive(obj)) return;
  if (auto* object = dynamic_cast<engine::GameObject*>(obj)) {
    for (engine::Renderer* renderer : object->GetComponentsInChildren<engine::Renderer>()) {
      // The shared material itself is changed, so other renderers that use the same one are
      // redirected with it.
      Redirect(renderer->sharedMaterial());
    }
  } else if (auto* material = dynamic_cast<engine::Material*>(obj)) {
    Redirect(material);
  } else if (auto* shader = dynamic_cast<engine::Shader*>(obj)) {
    // The lookup goes to a local: a shader given by value has no variable to rebind.
    Redirect(shader);
  }
}

void AssetShaderHelper::Redirect(engine::Material* mat) {
  if (!engine::Alive(mat) || !engine::Alive(mat->shader())) return;
  mat->SetShader(engine::Shader::Find(mat->shader()->name()));
}

void AssetShaderHelper::Redirect(engine::Shader*& shader) {
  if (!engine::Alive(shader)) return;
  shader = engine::Shader::Find(shader->name());
}

}  // namespace Mox::Dravel

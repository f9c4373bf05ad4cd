/*
 * Describes the asset classes to the reflection registry, so that their properties and methods can
 * be reached by name. Each block names a class, its base and its members, and many members go
 * through small lambdas that fix the receiver and argument types. Texture is declared ahead of the
 * two classes that name it as their base. The effect types follow at the end through their own
 * function.
 */
#include "platform/engine/asset_types.h"

#include "platform/engine/audio_clip.h"
#include "platform/engine/effect_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/material.h"
#include "platform/engine/render_texture.h"
#include "platform/engine/shader.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"

namespace engine {

void RegisterAssetTypes(reflect::Registry& registry) {
  reflect::Class<Texture>("engine.Texture", registry)
      .Base<Object>()
      .Property("width", &Texture::width)
      .Property("height", &Texture::height);
  // The lambdas name Texture2D as the receiver, whichever class declares width() and height().
  reflect::Class<Texture2D>("engine.Texture2D", registry)
      .Base<Texture>()
      .Property("width", [](const Texture2D& texture) { return texture.width(); })
      .Property("height", [](const Texture2D& texture) { return texture.height(); })
      .Method("LoadImage", [](Texture2D& texture, std::string bytes) {
        // The string serves as a byte buffer: passing its size keeps zero bytes from ending the
        // data early. The view is tied to this parameter and ends with the call. The caller gets
        // true when what LoadImage returns is empty.
        return texture
            .LoadImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})
            .empty();
      });
  // Declared ahead of RenderTexture, whose "format" property has this type. ARGB32 is the one
  // value given a name here.
  reflect::Enum<RenderTextureFormat>("engine.RenderTextureFormat", registry)
      .Value("ARGB32", RenderTextureFormat::ARGB32);
  reflect::Class<RenderTexture>("engine.RenderTexture", registry)
      .Base<Texture>()
      .Property("width", [](const RenderTexture& texture) { return texture.width(); })
      .Property("height", [](const RenderTexture& texture) { return texture.height(); })
      .Property("depth", &RenderTexture::depth)
      .Property("format", &RenderTexture::format)
      .Method("IsCreated", &RenderTexture::IsCreated)
      .Method("Create", &RenderTexture::Create)
      .Method("Release", &RenderTexture::Release);
  // Both properties have a getter and no setter, so reflection offers them for reading.
  reflect::Class<Sprite>("engine.Sprite", registry)
      .Base<Object>()
      .Property("texture", &Sprite::texture)
      .Property("rect", &Sprite::rect);
  // The keyword methods here are static and take no shader; those of the same name on Material act
  // on one material.
  reflect::Class<Shader>("engine.Shader", registry)
      .Base<Object>()
      .StaticMethod("Find", [](std::string name) { return Shader::Find(name); })
      .Property("isSupported", &Shader::isSupported)
      .StaticMethod("EnableKeyword", [](std::string k) { Shader::EnableKeyword(k); })
      .StaticMethod("DisableKeyword", [](std::string k) { Shader::DisableKeyword(k); })
      .StaticMethod("IsKeywordEnabled", [](std::string k) { return Shader::IsKeywordEnabled(k); });
  // A property with two functions takes the getter first and the setter second. Value access has a
  // separate name for each type, such as GetFloat and GetInt, so a call by name does not depend on
  // choosing an overload. The "mainTexture" setter takes a Texture2D, not just any Texture.
  reflect::Class<Material>("engine.Material", registry)
      .Base<Object>()
      .Property(
          "shader", [](const Material& m) { return m.shader(); },
          [](Material& m, Shader* shader) { m.SetShader(shader); })
      .Property(
          "mainTexture", [](const Material& m) { return m.mainTexture(); },
          [](Material& m, Texture2D* texture) { m.SetMainTexture(texture); })
      .Method("GetFloat", [](const Material& m, std::string p) { return m.GetFloat(p); })
      .Method("SetFloat", [](Material& m, std::string p, float v) { m.SetFloat(p, v); })
      .Method("GetInt", [](const Material& m, std::string p) { return m.GetInt(p); })
      .Method("SetInt", [](Material& m, std::string p, int v) { m.SetInt(p, v); })
      .Method("GetVector", [](const Material& m, std::string p) { return m.GetVector(p); })
      .Method("SetVector", [](Material& m, std::string p, Vector4 v) { m.SetVector(p, v); })
      .Method("GetColor", [](const Material& m, std::string p) { return m.GetColor(p); })
      .Method("SetColor", [](Material& m, std::string p, Color v) { m.SetColor(p, v); })
      .Method("HasProperty", [](const Material& m, std::string p) { return m.HasProperty(p); })
      .Method("EnableKeyword", [](Material& m, std::string k) { m.EnableKeyword(k); })
      .Method("DisableKeyword", [](Material& m, std::string k) { m.DisableKeyword(k); })
      .Method("IsKeywordEnabled",
              [](const Material& m, std::string k) { return m.IsKeywordEnabled(k); });
  // Loading is visible as a property without a setter; unloading is the one change offered here.
  reflect::Class<AudioClip>("engine.AudioClip", registry)
      .Base<Object>()
      .Property("audioDataLoaded", &AudioClip::audioDataLoaded)
      .Method("UnloadAudioData", &AudioClip::UnloadAudioData);
  // Callers get the effect types with this one call and need not register them separately.
  RegisterEffectTypes(registry);
}

}  // namespace engine

#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/shader.h"
#include "platform/engine/texture.h"

namespace engine {

// A shader with property values and keywords. A property counts as present when the shader
// declares it or a value was set on the material; reading an absent one gives the type's zero.
// Main thread only.
class Material final : public Object {
 public:
  static constexpr const char* kMainTextureProperty = "_MainTex";

  // One numeric property write, as a write observer hears it; a colour arrives as (r, g, b, a).
  struct PropertyWrite {
    enum class Kind { Float, Int, Vector, Color };
    Kind kind;
    std::string_view property;
    Vector4 value;
  };
  using WriteObserver = void (*)(const Material& material, const PropertyWrite& write);

  explicit Material(Ref<Shader> shader, std::string name = {})
      : Object(std::move(name)), shader_(std::move(shader)) {}
  // A copy of another material's shader, values and keywords, under a name of its own.
  Material(const Material& original, std::string name)
      : Object(std::move(name)),
        shader_(original.shader_),
        textures_(original.textures_),
        floats_(original.floats_),
        ints_(original.ints_),
        vectors_(original.vectors_),
        colors_(original.colors_),
        keywords_(original.keywords_) {}

  Shader* shader() const { return shader_.get(); }
  void SetShader(Ref<Shader> shader) { shader_ = std::move(shader); }

  Texture2D* mainTexture() const { return GetTexture(kMainTextureProperty); }
  void SetMainTexture(Ref<Texture2D> texture) {
    SetTexture(kMainTextureProperty, std::move(texture));
  }
  Texture2D* GetTexture(std::string_view property) const;
  void SetTexture(std::string_view property, Ref<Texture2D> texture);

  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  int GetInt(std::string_view property) const;
  void SetInt(std::string_view property, int value);
  Vector4 GetVector(std::string_view property) const;
  void SetVector(std::string_view property, Vector4 value);
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  bool HasProperty(std::string_view property) const;

  // Told of every numeric property write once it is made: the render pipeline traces the
  // writes on its internal materials. None by default.
  void SetWriteObserver(WriteObserver observer) { observer_ = observer; }

  void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }
  // Enabled keywords, sorted.
  std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

 private:
  template <class V>
  using Table = std::map<std::string, V, std::less<>>;

  template <class V>
  static V Read(const Table<V>& table, std::string_view property) {
    auto found = table.find(property);
    return found == table.end() ? V{} : found->second;
  }

  void Observe(PropertyWrite::Kind kind, std::string_view property, Vector4 value) const {
    if (observer_ != nullptr) observer_(*this, {kind, property, value});
  }

  Ref<Shader> shader_;
  WriteObserver observer_ = nullptr;
  Table<Ref<Texture2D>> textures_;
  Table<float> floats_;
  Table<int> ints_;
  Table<Vector4> vectors_;
  Table<Color> colors_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine

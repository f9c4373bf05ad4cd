#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace engine {

// Per-renderer property values drawn over its material's, without copying the material. A
// plain value: a renderer keeps a copy of the block it is given. Reading an absent property
// gives the type's zero. Main thread only.
class MaterialPropertyBlock {
 public:
  float GetFloat(std::string_view property) const { return Read(floats_, property); }
  void SetFloat(std::string_view property, float value) { Write(floats_, property, value); }
  int GetInt(std::string_view property) const { return Read(ints_, property); }
  void SetInt(std::string_view property, int value) { Write(ints_, property, value); }
  Vector4 GetVector(std::string_view property) const { return Read(vectors_, property); }
  void SetVector(std::string_view property, Vector4 value) { Write(vectors_, property, value); }
  Color GetColor(std::string_view property) const { return Read(colors_, property); }
  void SetColor(std::string_view property, Color value) { Write(colors_, property, value); }
  Texture2D* GetTexture(std::string_view property) const { return Read(textures_, property).get(); }
  void SetTexture(std::string_view property, Ref<Texture2D> texture) {
    Write(textures_, property, std::move(texture));
  }
  bool HasProperty(std::string_view property) const;
  bool isEmpty() const;
  void Clear();

 private:
  template <class V>
  using Table = std::map<std::string, V, std::less<>>;

  template <class V>
  static V Read(const Table<V>& table, std::string_view property) {
    auto found = table.find(property);
    return found == table.end() ? V{} : found->second;
  }
  template <class V>
  static void Write(Table<V>& table, std::string_view property, V value) {
    table.insert_or_assign(std::string(property), std::move(value));
  }

  Table<float> floats_;
  Table<int> ints_;
  Table<Vector4> vectors_;
  Table<Color> colors_;
  Table<Ref<Texture2D>> textures_;
};

}  // namespace engine

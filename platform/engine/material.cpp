/*
 * Stores property values in one table per kind and reports numeric writes to the observer. The
 * tables are independent, so one name may hold a float and an int at once; textures are stored
 * without a report.
 */
#include "platform/engine/material.h"

namespace engine {

Texture2D* Material::GetTexture(std::string_view property) const {
  return Read(textures_, property).get();
}

void Material::SetTexture(std::string_view property, Ref<Texture2D> texture) {
  textures_.insert_or_assign(std::string(property), std::move(texture));
}

float Material::GetFloat(std::string_view property) const {
  return Read(floats_, property);
}

void Material::SetFloat(std::string_view property, float value) {
  floats_.insert_or_assign(std::string(property), value);
  // Stored before the observer is told, so an observer reading the property back gets the new
  // value.
  Observe(PropertyWrite::Kind::Float, property, {value, 0, 0, 0});
}

int Material::GetInt(std::string_view property) const {
  return Read(ints_, property);
}

void Material::SetInt(std::string_view property, int value) {
  ints_.insert_or_assign(std::string(property), value);
  // A float is exact for whole numbers up to 16777216 (2^24): the observer hears 16777217 as
  // 16777216, while GetInt still returns it in full.
  Observe(PropertyWrite::Kind::Int, property, {static_cast<float>(value), 0, 0, 0});
}

Vector4 Material::GetVector(std::string_view property) const {
  return Read(vectors_, property);
}

void Material::SetVector(std::string_view property, Vector4 value) {
  vectors_.insert_or_assign(std::string(property), value);
  Observe(PropertyWrite::Kind::Vector, property, value);
}

Color Material::GetColor(std::string_view property) const {
  return Read(colors_, property);
}

void Material::SetColor(std::string_view property, Color value) {
  colors_.insert_or_assign(std::string(property), value);
  Observe(PropertyWrite::Kind::Color, property, {value.r, value.g, value.b, value.a});
}

bool Material::HasProperty(std::string_view property) const {
  // A material may have no shader; then only the values set on it count.
  if (Shader* shader = shader_.get(); shader != nullptr && shader->HasProperty(property)) {
    return true;
  }
  return textures_.contains(property) || floats_.contains(property) || ints_.contains(property) ||
         vectors_.contains(property) || colors_.contains(property);
}

void Material::DisableKeyword(std::string_view keyword) {
  // A keyword that was not enabled is passed over.
  if (auto found = keywords_.find(keyword); found != keywords_.end()) keywords_.erase(found);
}

}  // namespace engine

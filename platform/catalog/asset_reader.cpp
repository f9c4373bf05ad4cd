/*
 * Turns the bytes of a catalogue entry into an engine object. Read picks the way by asset kind:
 * text, audio and fonts keep their bytes, while textures, materials, shaders, templates and
 * sequences are parsed. A Result carries the asset, or a null asset with an error text. Materials
 * fetch their main texture through readEntry_, and templates and sequences resolve references
 * through resolveAsset_. JSON type errors become error results in ReadMaterial and ReadShader and
 * do not reach the caller.
 */
#include "platform/catalog/asset_reader.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/engine/audio_clip.h"
#include "platform/engine/engine.h"
#include "platform/engine/font.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/object_template.h"
#include "platform/engine/shader.h"
#include "platform/engine/sprite.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "platform/sequencer/sequence_asset.h"

namespace catalog {
namespace {

using nlohmann::json;

// Drops folders and the last extension, so "ui/icons/star.png" is named "star".
std::string AssetName(const std::string& entry) {
  return std::filesystem::path(entry).stem().string();
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The result has exactly count numbers, so callers can index it without a check. Missing ones are
// 0, extra ones are ignored, and a value that is not an array gives zeros. An element that is not
// a number throws a json exception.
std::vector<float> Floats(const json& value, std::size_t count) {
  std::vector<float> numbers(count, 0.0f);
  if (!value.is_array()) return numbers;
  for (std::size_t i = 0; i < count && i < value.size(); ++i) numbers[i] = value[i].get<float>();
  return numbers;
}

// Absent sections fall back to empty ones and change nothing. The description must be a JSON
// object, since value() throws on other types; a wrongly typed entry throws too, and ReadMaterial
// catches it.
void ApplyProperties(engine::Material& material, const json& description) {
  const json floats = description.value("floats", json::object());
  for (const auto& [name, value] : floats.items()) {
    material.SetFloat(name, value.get<float>());
  }
  const json ints = description.value("ints", json::object());
  for (const auto& [name, value] : ints.items()) {
    material.SetInt(name, value.get<int>());
  }
  const json vectors = description.value("vectors", json::object());
  for (const auto& [name, value] : vectors.items()) {
    std::vector<float> v = Floats(value, 4);
    material.SetVector(name, {v[0], v[1], v[2], v[3]});
  }
  const json colors = description.value("colors", json::object());
  for (const auto& [name, value] : colors.items()) {
    std::vector<float> c = Floats(value, 4);
    // A colour without a fourth number is opaque: [1, 0.5, 0] gets alpha 1, where the same list as
    // a vector would get 0.
    material.SetColor(name, {c[0], c[1], c[2], value.is_array() && value.size() > 3 ? c[3] : 1.0f});
  }
  for (const json& keyword : description.value("keywords", json::array())) {
    material.EnableKeyword(keyword.get<std::string>());
  }
}

}  // namespace

AssetReader::Result AssetReader::Read(const std::string& entry, AssetKind kind,
                                      std::type_index requested,
                                      std::vector<std::uint8_t> bytes) const {
  engine::Engine& engine = engine::Engine::Current();
  const std::string name = AssetName(entry);
  switch (kind) {
    case AssetKind::Text:
      // bytes is this function's own copy, so it can be moved into the object here and for audio
      // and fonts.
      return {engine.CreateObject<engine::TextAsset>(name, std::move(bytes)), {}};
    case AssetKind::Texture:
      return ReadTexture(name, requested, bytes);
    case AssetKind::ObjectTemplate: {
      engine::ObjectTemplate::Result made = engine::ObjectTemplate::BuildFromText(
          Text(bytes), reflect::Registry::Global(), resolveAsset_);
      if (!made.ok()) return {nullptr, made.error};
      // The root takes its name from the entry, whatever name the template text gave it.
      made.root->SetName(name);
      return {made.root, {}};
    }
    case AssetKind::Material:
      return ReadMaterial(name, bytes);
    case AssetKind::Shader:
      return ReadShader(bytes);
    case AssetKind::Sequence: {
      sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load(
          name, Text(bytes), reflect::Registry::Global(), resolveAsset_);
      return {loaded.asset, loaded.error};
    }
    case AssetKind::Audio:
      return {engine.CreateObject<engine::AudioClip>(name, std::move(bytes)), {}};
    case AssetKind::Font:
      return {engine.CreateObject<engine::Font>(name, std::move(bytes)), {}};
  }
  return {nullptr, "unknown asset kind"};
}

AssetReader::Result AssetReader::ReadTexture(const std::string& name, std::type_index requested,
                                             const std::vector<std::uint8_t>& bytes) const {
  engine::DecodedImage image = engine::Texture2D::Decode(bytes);
  if (!image.ok()) return {nullptr, image.error};
  engine::Engine& engine = engine::Engine::Current();
  auto* texture = engine.CreateObject<engine::Texture2D>(name, std::move(image));
  // A sprite is a second object that covers the whole texture; other requests get the texture
  // itself.
  if (requested != typeid(engine::Sprite)) return {texture, {}};
  // The size comes from the texture because image has been moved from by now.
  const engine::Rect whole{0, 0, float(texture->width()), float(texture->height())};
  return {engine.CreateObject<engine::Sprite>(name, texture, whole), {}};
}

AssetReader::Result AssetReader::ReadMaterial(const std::string& name,
                                              const std::vector<std::uint8_t>& bytes) const {
  // The false turns off parse exceptions: malformed text gives a discarded value, which is checked
  // next.
  const json description = json::parse(Text(bytes), nullptr, false);
  if (description.is_discarded() || !description.is_object()) {
    return {nullptr, "material: not a JSON object"};
  }
  try {
    const std::string shaderName = description.value("shader", "");
    engine::Shader* shader = engine::Shader::Find(shaderName);
    // Content may name a shader this device does not provide: the material still loads.
    if (shader == nullptr) {
      engine::Debug::LogWarning("material " + name + ": unknown shader \"" + shaderName + "\"");
    }
    engine::Texture2D* texture = nullptr;
    if (const std::string textureEntry = description.value("mainTexture", "");
        !textureEntry.empty()) {
      std::optional<std::vector<std::uint8_t>> encoded = readEntry_(textureEntry);
      if (!encoded) return {nullptr, "material: main texture " + textureEntry + " is missing"};
      // Asking for Texture2D rather than Sprite is what makes the static_cast below valid.
      Result decoded = ReadTexture(AssetName(textureEntry), typeid(engine::Texture2D), *encoded);
      if (decoded.asset == nullptr) return {nullptr, "material: main texture: " + decoded.error};
      texture = static_cast<engine::Texture2D*>(decoded.asset);
    }
    auto* material = engine::Engine::Current().CreateObject<engine::Material>(shader, name);
    if (texture != nullptr) material->SetMainTexture(texture);
    ApplyProperties(*material, description);
    return {material, {}};
  } catch (const json::exception& error) {
    return {nullptr, std::string("material: ") + error.what()};
  }
}

// Accepts two forms. A JSON object gives name, support and properties, with support defaulting to
// true. Other text is itself the name, without the white space around it, so a file holding "
// Unlit/Color" and a line break names "Unlit/Color".
AssetReader::Result AssetReader::ReadShader(const std::vector<std::uint8_t>& bytes) {
  std::string text = Text(bytes);
  engine::Shader::Description description;
  std::string name;
  const json document = json::parse(text, nullptr, false);
  if (!document.is_discarded() && document.is_object()) {
    try {
      name = document.value("name", "");
      description.supported = document.value("supported", true);
      description.properties = document.value("properties", std::vector<std::string>{});
    } catch (const json::exception& error) {
      return {nullptr, std::string("shader: ") + error.what()};
    }
  } else {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // For blank text first is npos, so name stays empty and the check below turns it into an
    // error.
    if (first != std::string::npos) name = text.substr(first, last - first + 1);
  }
  if (name.empty()) return {nullptr, "shader: no name"};
  // A shader asset makes its shader known, as loading one does on a device.
  if (!engine::Shader::IsKnown(name)) engine::Shader::Register(name, std::move(description));
  // A name that was known before keeps its earlier description, and the one read here is not used.
  return {engine::Shader::Find(name), {}};
}

}  // namespace catalog

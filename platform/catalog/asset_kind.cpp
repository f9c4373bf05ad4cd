/*
 * Sorts catalogue entries into kinds by file extension and decides which engine types each kind
 * can be loaded as. AssetKindOf gives the kind, KindServes checks it against a requested type, and
 * the two display functions supply readable names. The functions share no state. A new kind needs
 * a line in AssetKindOf and a case in both switches, and a new type one in TypeDisplayName.
 */
#include "platform/catalog/asset_kind.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/engine/audio_clip.h"
#include "platform/engine/font.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material.h"
#include "platform/engine/shader.h"
#include "platform/engine/sprite.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "platform/sequencer/sequence_asset.h"

namespace catalog {
namespace {

// Takes the last extension with its dot: "ui/Icon.PNG" gives ".png", "main.lua.bytes" gives
// ".bytes", and a name without one gives an empty string, which ends up as text. The lambda takes
// unsigned char because std::tolower is undefined for negative values other than EOF.
std::string LowerExtension(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

AssetKind AssetKindOf(std::string_view path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") return AssetKind::Texture;
  if (extension == ".prefab") return AssetKind::ObjectTemplate;
  if (extension == ".mat") return AssetKind::Material;
  if (extension == ".shader") return AssetKind::Shader;
  if (extension == ".playable") return AssetKind::Sequence;
  if (extension == ".ogg" || extension == ".wav" || extension == ".mp3") return AssetKind::Audio;
  if (extension == ".ttf" || extension == ".otf") return AssetKind::Font;
  return AssetKind::Text;
}

bool KindServes(AssetKind kind, std::type_index requested) {
  // Types are compared exactly, with no regard to inheritance, so this line is what lets a request
  // for the base class through.
  if (requested == typeid(engine::Object)) return true;
  switch (kind) {
    case AssetKind::Text:
      return requested == typeid(engine::TextAsset);
    case AssetKind::Texture:
      return requested == typeid(engine::Texture2D) || requested == typeid(engine::Sprite);
    case AssetKind::ObjectTemplate:
      return requested == typeid(engine::GameObject);
    case AssetKind::Material:
      return requested == typeid(engine::Material);
    case AssetKind::Shader:
      return requested == typeid(engine::Shader);
    case AssetKind::Sequence:
      return requested == typeid(sequencer::SequenceAsset);
    case AssetKind::Audio:
      return requested == typeid(engine::AudioClip);
    case AssetKind::Font:
      return requested == typeid(engine::Font);
  }
  // Reached just for a value outside the enum. Without a default case, compilers can warn when a
  // new kind is not handled.
  return false;
}

std::string TypeDisplayName(std::type_index requested) {
  if (requested == typeid(engine::TextAsset)) return "TextAsset";
  if (requested == typeid(engine::Texture2D)) return "Texture2D";
  if (requested == typeid(engine::Sprite)) return "Sprite";
  if (requested == typeid(engine::GameObject)) return "GameObject";
  if (requested == typeid(engine::Material)) return "Material";
  if (requested == typeid(engine::Shader)) return "Shader";
  if (requested == typeid(sequencer::SequenceAsset)) return "SequenceAsset";
  if (requested == typeid(engine::AudioClip)) return "AudioClip";
  if (requested == typeid(engine::Font)) return "Font";
  if (requested == typeid(engine::Object)) return "Object";
  // The text of name() depends on the compiler and may be mangled, so types that can be requested
  // are listed above.
  return requested.name();
}

std::string KindDisplayName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return "text asset";
    case AssetKind::Texture:
      return "texture";
    case AssetKind::ObjectTemplate:
      return "object template";
    case AssetKind::Material:
      return "material";
    case AssetKind::Shader:
      return "shader";
    case AssetKind::Sequence:
      return "sequence asset";
    case AssetKind::Audio:
      return "audio clip";
    case AssetKind::Font:
      return "font";
  }
  return "asset";
}

}  // namespace catalog

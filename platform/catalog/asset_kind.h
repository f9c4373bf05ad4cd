#pragma once

#include <string>
#include <string_view>
#include <typeindex>

namespace catalog {

// What a catalogue entry loads into, by its file extension.
enum class AssetKind { Text, Texture, ObjectTemplate, Material, Shader, Sequence, Audio, Font };

// ".lua", ".bytes", ".json", ".txt" and unknown extensions are text; ".png"/".jpg"/".jpeg"
// textures; ".prefab" object templates; ".mat" materials; ".shader" shaders; ".playable"
// sequences; ".ogg"/".wav"/".mp3" audio clips; ".ttf"/".otf" fonts. Extensions compare without
// case.
AssetKind AssetKindOf(std::string_view path);
// Whether an entry of this kind can be loaded as the requested engine type: engine::Object takes
// every kind, a texture also loads as a Sprite.
bool KindServes(AssetKind kind, std::type_index requested);
// "Texture2D", "GameObject", ...: the requested type as failure texts name it.
std::string TypeDisplayName(std::type_index requested);
std::string KindDisplayName(AssetKind kind);

}  // namespace catalog

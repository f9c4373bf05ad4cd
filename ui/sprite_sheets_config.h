#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/text_asset.h"

// The atlas description in the hash form of a texture-packer export, and the per-frame quads
// worked out from it once.

struct SSSize {
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// y counts down from the atlas's top edge.
struct SSFrame {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// `rotated` and `trimmed` are read and not used: frames are never drawn rotated.
struct SSFrameValue {
  SSFrame frame;
  SSFrame spriteSourceSize;
  SSSize sourceSize;
  bool rotated = false;
  bool trimmed = false;
};

struct SSMeta {
  SSSize size;
};

struct SSRoot {
  SSMeta meta;
  std::vector<std::pair<std::string, SSFrameValue>> frames;
};

struct SSFrameVertexInfo {
  std::array<engine::Vector2, 4> uv;
  std::array<engine::Vector3, 4> vertices;
  SSFrame frame;
};

using SSActionFrames = std::shared_ptr<const std::vector<SSFrameVertexInfo>>;

class SpriteSheetsConfig {
 public:
  std::int32_t pixel2posX = 100;
  std::int32_t pixel2posY = 100;
  engine::Ref<engine::TextAsset> dataAsset;
  engine::Ref<engine::TextAsset> anchorAsset;
  // Action name to its frames by frame number. A table that is replaced leaves the frames a
  // player already selected alive.
  std::map<std::string, SSActionFrames, std::less<>> ssFrames;
  // The point of the untrimmed source picture at the local origin, as fractions of its size:
  // x from the left edge, y from the bottom edge.
  engine::Vector2 anchor;

  void Init(const std::string& sheetsData, engine::Vector2 ach);
  // A failure ends the parse with its description on standard output; the actions completed
  // before it stay in the table. True when the whole text was read.
  bool ParseData(const std::string& sheetsData);
  // "name,x,y" lines to (x, y, 1); shorter lines are skipped.
  static std::map<std::string, engine::Vector3> ParseAnchor(const std::string& anchorText);
  static std::string GetFrameKey(const std::string& name, const std::string& action, int index);

 private:
  SSFrameVertexInfo Prepare(const SSFrameValue& value, const SSSize& atlas) const;
};

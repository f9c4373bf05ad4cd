#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Loomkit {

// The binary description of one UI package, as the packer writes it and the toolkit reads it.
// Little-endian throughout; a string is a u32 byte count and its bytes.
//
//   "LMKP", u32 version (kVersion), string id, string name, u32 item count, items:
//     u8 kind (ItemKind), string id, string name, string file, i32 width, i32 height, then
//     image:     string atlas id, i32 x, i32 y (its rectangle in the atlas page)
//     component: u8 compType, u8 flags (ComponentFlags), i32 margin left, top, right, bottom,
//                string userData, u32 child count, children:
//       u8 kind (ChildKind), string name, f32 x, y, width, height, scaleX, scaleY, rotation,
//       alpha, pivotX, pivotY, u8 flags (ChildFlags), string source (an item id of this
//       package or a "ui://package/item" url), string text, u32 colour (RGBA), string group,
//       then a list child: u8 layout (ListLayout), i32 lineGap, columnGap, lineCount,
//       columnCount
//
// A description is accepted whole or rejected whole: every count and length is checked against
// the bytes left, every reference within the package must name an item of the right kind, and
// no component may contain itself through the package's own items.
enum class ItemKind : std::uint8_t { Component = 0, Image = 1, Atlas = 2, Sound = 3 };
enum class ChildKind : std::uint8_t {
  Image = 0,
  Text = 1,
  Graph = 2,
  Group = 3,
  Component = 4,
  Loader = 5,
  List = 6,
};
enum class ListLayout : std::uint8_t {
  SingleColumn = 0,
  SingleRow = 1,
  FlowHorizontal = 2,
  FlowVertical = 3,
};
namespace ComponentFlags {
constexpr std::uint8_t Clip = 1;
constexpr std::uint8_t Scroll = 2;
constexpr std::uint8_t Opaque = 4;
}  // namespace ComponentFlags
namespace ChildFlags {
constexpr std::uint8_t Visible = 1;
constexpr std::uint8_t Touchable = 2;
}  // namespace ChildFlags

struct ChildDescription {
  ChildKind kind = ChildKind::Image;
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;
  float scaleX = 1, scaleY = 1, rotation = 0, alpha = 1, pivotX = 0, pivotY = 0;
  std::uint8_t flags = ChildFlags::Visible | ChildFlags::Touchable;
  std::string source;
  std::string text;
  std::uint32_t color = 0xFFFFFFFF;
  std::string group;
  ListLayout layout = ListLayout::SingleColumn;
  std::int32_t lineGap = 0, columnGap = 0, lineCount = 0, columnCount = 0;
};

struct ItemDescription {
  ItemKind kind = ItemKind::Component;
  std::string id;
  std::string name;
  std::string file;
  std::int32_t width = 0, height = 0;
  // Image items.
  std::string atlasId;
  std::int32_t atlasX = 0, atlasY = 0;
  // Component items.
  std::uint8_t compType = 0;
  std::uint8_t flags = ComponentFlags::Opaque;
  std::int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  std::string userData;
  std::vector<ChildDescription> children;
};

struct PackageDescription {
  static constexpr char kMagic[4] = {'L', 'M', 'K', 'P'};
  static constexpr std::uint32_t kVersion = 1;
  // Urls naming an item of a package: "ui://" + package name + "/" + item name.
  static constexpr const char* kUrlPrefix = "ui://";
  // Components inside components, counted from the outermost; objects are made no deeper.
  static constexpr std::size_t kMaxNesting = 32;

  std::string id;
  std::string name;
  std::vector<ItemDescription> items;

  // The whole description, or none with the reason in `error`.
  static std::optional<PackageDescription> Read(std::span<const std::uint8_t> bytes,
                                                std::string* error = nullptr);
  std::vector<std::uint8_t> Write() const;
};

}  // namespace Loomkit

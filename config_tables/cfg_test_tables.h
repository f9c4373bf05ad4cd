#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config_tables/schema/config_table_generated.h"
#include "config_tables/schema/flat_pixels_generated.h"

// Test-only: configuration tables and pixel packs written with the generated builders, as the
// content build writes them. A field left empty is absent from the file. The initializers let
// designated initialisers name only the fields a test needs.
namespace Mox::Dravel::testing {

struct TableSpec {
  std::optional<std::vector<std::uint8_t>> colsType = std::nullopt;
  std::optional<std::vector<std::string>> stringsPool = std::nullopt;
  std::optional<std::vector<std::vector<std::int32_t>>> arrayintsPool = std::nullopt;
  std::optional<bool> hasIdIndex = std::nullopt;
  std::optional<std::uint8_t> mixIndexType = std::nullopt;
  std::optional<std::vector<std::int32_t>> intkeyOfMixIndex = std::nullopt;
  std::optional<std::vector<std::string>> keyOfMixIndex = std::nullopt;
  std::optional<std::vector<std::uint32_t>> valueOfMixIndex = std::nullopt;
  // A row without cells is written without its data vector.
  std::optional<std::vector<std::vector<std::int32_t>>> rows = std::nullopt;
};

inline std::vector<std::uint8_t> Finished(flatbuffers::FlatBufferBuilder& builder) {
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

inline std::vector<std::uint8_t> BuildTable(const TableSpec& spec) {
  flatbuffers::FlatBufferBuilder builder;
  using Strings =
      flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>;
  auto strings = [&](const std::optional<std::vector<std::string>>& texts) -> Strings {
    return texts ? builder.CreateVectorOfStrings(*texts) : 0;
  };
  const auto colsType = spec.colsType ? builder.CreateVector(*spec.colsType) : 0;
  const Strings stringsPool = strings(spec.stringsPool);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<cfg::ArrayInt>>> arrayintsPool;
  if (spec.arrayintsPool) {
    std::vector<flatbuffers::Offset<cfg::ArrayInt>> arrays;
    for (const auto& array : *spec.arrayintsPool) {
      arrays.push_back(cfg::CreateArrayInt(builder, builder.CreateVector(array)));
    }
    arrayintsPool = builder.CreateVector(arrays);
  }
  const auto intkeys = spec.intkeyOfMixIndex ? builder.CreateVector(*spec.intkeyOfMixIndex) : 0;
  const Strings keys = strings(spec.keyOfMixIndex);
  const auto values = spec.valueOfMixIndex ? builder.CreateVector(*spec.valueOfMixIndex) : 0;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<cfg::Row>>> rows;
  if (spec.rows) {
    std::vector<flatbuffers::Offset<cfg::Row>> written;
    for (const auto& cells : *spec.rows) {
      written.push_back(cfg::CreateRow(builder, cells.empty() ? 0 : builder.CreateVector(cells)));
    }
    rows = builder.CreateVector(written);
  }
  cfg::ConfigTableBuilder table(builder);
  table.add_cols_type(colsType);
  table.add_strings_pool(stringsPool);
  table.add_arrayints_pool(arrayintsPool);
  // Written even when equal to the default, so "absent" means absent from the file.
  builder.ForceDefaults(true);
  if (spec.hasIdIndex) table.add_has_id_index(*spec.hasIdIndex);
  if (spec.mixIndexType) table.add_mix_index_type(*spec.mixIndexType);
  builder.ForceDefaults(false);
  table.add_intkey_of_mix_index(intkeys);
  table.add_key_of_mix_index(keys);
  table.add_value_of_mix_index(values);
  table.add_rows(rows);
  builder.Finish(table.Finish());
  return Finished(builder);
}

struct MaskSpec {
  std::optional<std::string> name = std::nullopt;
  std::uint8_t scale = 1;
  std::uint8_t width = 0;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> pixels = {};
  std::uint16_t swidth = 0;
  std::uint16_t sheight = 0;
};

inline std::vector<std::uint8_t> BuildPack(const std::vector<MaskSpec>& masks) {
  flatbuffers::FlatBufferBuilder builder;
  std::vector<flatbuffers::Offset<texture>> textures;
  for (const MaskSpec& mask : masks) {
    const auto name = mask.name ? builder.CreateString(*mask.name) : 0;
    textures.push_back(Createtexture(builder, name, mask.scale, mask.width, mask.offset,
                                     builder.CreateVector(mask.pixels), mask.swidth, mask.sheight));
  }
  builder.Finish(CreateFlatPixelsLoader(builder, builder.CreateVector(textures), 1));
  return Finished(builder);
}

}  // namespace Mox::Dravel::testing

/*
 * Turns plain structs into finished FlatBuffers bytes held in memory. BuildTable writes one
 * configuration table from a TableContents and BuildPack one pixel pack from a list of
 * MaskContents; both end in Finished, which copies the bytes out of the builder. FlatBuffers does
 * not allow a string, vector or table to be started while another table is open, so both functions
 * write the innermost parts first and keep their offsets for the parent.
 */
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

// Absent and empty differ here: nullopt leaves the field out of the file, while an engaged but
// empty vector is written with length 0.
struct TableContents {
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

// The builder must already be finished. The bytes are copied because the builder frees its buffer
// when the calling function returns.
inline std::vector<std::uint8_t> Finished(flatbuffers::FlatBufferBuilder& builder) {
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

inline std::vector<std::uint8_t> BuildTable(const TableContents& contents) {
  flatbuffers::FlatBufferBuilder builder;
  using Strings =
      flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>;
  // A null offset stands for an absent vector: adding it to the table later writes nothing.
  auto strings = [&](const std::optional<std::vector<std::string>>& texts) -> Strings {
    return texts ? builder.CreateVectorOfStrings(*texts) : 0;
  };
  const auto colsType = contents.colsType ? builder.CreateVector(*contents.colsType) : 0;
  const Strings stringsPool = strings(contents.stringsPool);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<cfg::ArrayInt>>> arrayintsPool;
  if (contents.arrayintsPool) {
    std::vector<flatbuffers::Offset<cfg::ArrayInt>> arrays;
    for (const auto& array : *contents.arrayintsPool) {
      // Each ArrayInt is complete before the outer vector starts, so the offsets are gathered
      // first and written together below.
      arrays.push_back(cfg::CreateArrayInt(builder, builder.CreateVector(array)));
    }
    arrayintsPool = builder.CreateVector(arrays);
  }
  const auto intkeys =
      contents.intkeyOfMixIndex ? builder.CreateVector(*contents.intkeyOfMixIndex) : 0;
  const Strings keys = strings(contents.keyOfMixIndex);
  const auto values =
      contents.valueOfMixIndex ? builder.CreateVector(*contents.valueOfMixIndex) : 0;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<cfg::Row>>> rows;
  if (contents.rows) {
    std::vector<flatbuffers::Offset<cfg::Row>> written;
    for (const auto& cells : *contents.rows) {
      // The cell vector is an argument, so it is written before CreateRow opens the row's table.
      written.push_back(cfg::CreateRow(builder, cells.empty() ? 0 : builder.CreateVector(cells)));
    }
    rows = builder.CreateVector(written);
  }
  // From here to Finish the table is open: anything that needs a string or vector of its own has
  // to be created above.
  cfg::ConfigTableBuilder table(builder);
  table.add_cols_type(colsType);
  table.add_strings_pool(stringsPool);
  table.add_arrayints_pool(arrayintsPool);
  // Written even when equal to the default, so "absent" means absent from the file.
  builder.ForceDefaults(true);
  if (contents.hasIdIndex) table.add_has_id_index(*contents.hasIdIndex);
  if (contents.mixIndexType) table.add_mix_index_type(*contents.mixIndexType);
  // The remaining fields are offsets, which are skipped when null whatever this setting is.
  builder.ForceDefaults(false);
  table.add_intkey_of_mix_index(intkeys);
  table.add_key_of_mix_index(keys);
  table.add_value_of_mix_index(values);
  table.add_rows(rows);
  builder.Finish(table.Finish());
  return Finished(builder);
}

// The default scale of 1 keeps a mask readable when a test does not set it, since PixelPack skips
// a scale of 0.
struct MaskContents {
  std::optional<std::string> name = std::nullopt;
  std::uint8_t scale = 1;
  std::uint8_t width = 0;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> pixels = {};
  std::uint16_t swidth = 0;
  std::uint16_t sheight = 0;
};

inline std::vector<std::uint8_t> BuildPack(const std::vector<MaskContents>& masks) {
  flatbuffers::FlatBufferBuilder builder;
  std::vector<flatbuffers::Offset<texture>> textures;
  for (const MaskContents& mask : masks) {
    // Without a name the field is absent, which the reader sees as a null name.
    const auto name = mask.name ? builder.CreateString(*mask.name) : 0;
    textures.push_back(Createtexture(builder, name, mask.scale, mask.width, mask.offset,
                                     builder.CreateVector(mask.pixels), mask.swidth, mask.sheight));
  }
  builder.Finish(CreateFlatPixelsLoader(builder, builder.CreateVector(textures), 1));
  return Finished(builder);
}

}  // namespace Mox::Dravel::testing

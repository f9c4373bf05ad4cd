/*
 * Keeps typed values in one in-memory table that is read from the JSON file on first use and
 * written back only by Save. Getters, setters and deletions all go through the same accessor, so
 * whichever runs first triggers the load. A store that can't be read counts as empty, and the
 * table then stays in memory until Reset drops it. The stored kind follows the JSON number form,
 * which is why reads never convert between int and float.
 */
#include "platform/engine/player_prefs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/engine/application.h"

namespace engine {
namespace {

using PrefValue = std::variant<int, float, std::string>;
using PrefTable = std::map<std::string, PrefValue>;

// The optional tells a table not loaded yet from one loaded and empty, so an empty store isn't
// read again on each use.
std::optional<PrefTable>& loadedTable() {
  static std::optional<PrefTable> table;
  return table;
}

std::optional<std::filesystem::path> storePath() {
  std::string folder = Application::persistentDataPath();
  if (folder.empty()) return std::nullopt;
  return std::filesystem::path(folder) / PlayerPrefs::kFileName;
}

std::optional<PrefValue> valueFromJson(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // A float is written with its exact double value and narrowed back here, so 0.1f returns as the
  // same float.
  if (value.is_number_float()) return static_cast<float>(value.get<double>());
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    // The range is checked in 64 bits before narrowing: 3000000000 exceeds the int maximum of
    // 2147483647, so that entry is left out instead of wrapping.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  return std::nullopt;
}

PrefTable readTable() {
  PrefTable table;
  auto path = storePath();
  if (!path) return table;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return table;
  // With exceptions off, malformed text gives a discarded value, which fails the object check
  // below just as an array or a bare number does.
  nlohmann::json document = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return table;
  for (const auto& [key, value] : document.items()) {
    // An entry of an unsupported kind is skipped alone and the others still load. As Save writes
    // only the table, the next one leaves it out of the file.
    if (auto parsed = valueFromJson(value)) table.emplace(key, std::move(*parsed));
  }
  return table;
}

PrefTable& table() {
  auto& loaded = loadedTable();
  if (!loaded) loaded = readTable();
  return *loaded;
}

template <typename T>
T getAs(const std::string& key, T defaultValue) {
  auto& values = table();
  auto found = values.find(key);
  if (found == values.end()) return defaultValue;
  // The kind must match exactly: an int 42 asked for as a float gives the default.
  const T* value = std::get_if<T>(&found->second);
  return value ? *value : defaultValue;
}

nlohmann::json tableToJson(const PrefTable& values) {
  // Starts as an object so that an empty table is written as {} and not as null.
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    // Each value is assigned as its held type, so a float 2 is written as 2.0 and reads back as a
    // float.
    std::visit([&document, &key](const auto& held) { document[key] = held; }, value);
  }
  return document;
}

}  // namespace

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return getAs<std::string>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, std::string value) {
  // Replaces any earlier value under the key, whatever its kind; the other setters do the same.
  table()[key] = std::move(value);
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return getAs<int>(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
  table()[key] = value;
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return getAs<float>(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  table()[key] = value;
}

bool PlayerPrefs::HasKey(const std::string& key) {
  return table().contains(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
  table().erase(key);
}
void PlayerPrefs::DeleteAll() {
  table().clear();
}

bool PlayerPrefs::Save() {
  // The path is worked out on every save, so it follows the current persistent folder even when
  // the table was loaded earlier.
  auto path = storePath();
  if (!path) return false;
  // Invalid UTF-8 in a text is replaced rather than thrown: Save reports failures as values.
  std::string text =
      tableToJson(table()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The error code overloads report file system failures here instead of throwing.
  std::error_code error;
  std::filesystem::create_directories(path->parent_path(), error);
  if (error) return false;
  // Written to a temporary file in the same folder first, then renamed over the store: a crash
  // mid-write must not leave a damaged store.
  std::filesystem::path temporary = *path;
  // Appends to the whole name, giving playerprefs.json.tmp.
  temporary += ".tmp";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing pushes buffered text out now, so a failed write shows in the stream state checked
    // next.
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, *path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

// Changes not saved are lost.
void PlayerPrefs::Reset() {
  loadedTable().reset();
}

}  // namespace engine

/*
 * Turns the two configuration texts into plain records, with two degrees of strictness.
 * Config::Read passes over values of the wrong kind, while ModuleConfig::Read goes through Reader,
 * which raises an Error carrying the path of the bad key. Both answer none for an empty text and
 * otherwise begin with ParseObject. The module side then descends from ReadModule to ReadSdk for
 * the list entries, extending the path at each level.
 */
#include "platform_sdk/config_records.h"

#include <nlohmann/json.hpp>

#include "platform/reflect/error.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

using Json = nlohmann::ordered_json;

// The parsed text, or an Error naming the file and where reading stopped: a parse error's own
// text quotes what it read, and configuration holds keys.
Json Parse(const std::string& text, const std::string& fileName) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    throw reflect::Error(fileName + ": not valid JSON at byte " + std::to_string(error.byte));
  }
}

Json ParseObject(const std::string& text, const std::string& fileName) {
  Json json = Parse(text, fileName);
  // Text such as [1] or 3 is valid JSON, so it passes Parse and is refused only here.
  if (!json.is_object()) throw reflect::Error(fileName + ": not a JSON object");
  return json;
}

template <class T>
void ReadNumber(const Json& object, const char* key, T& into) {
  const auto found = object.find(key);
  // Passes over 1.5, 1.0 and "1" alike, since only JSON numbers written as integers count; the
  // field then keeps its default.
  if (found != object.end() && found->is_number_integer()) into = found->get<T>();
}

// Reads a general JSON value into a record field: a missing key or null leaves it, another
// kind is an Error naming the key.
class Reader {
 public:
  // Holds a reference to the object, so the parsed JSON must outlive the reader. The text in where
  // is the path put before the key in errors.
  Reader(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

  // The pointer leads into the parsed JSON and is valid only as long as that is. Callers see a
  // null value and a missing key as the same nullptr.
  const Json* Member(const char* key) const {
    const auto found = object_.find(key);
    return found == object_.end() || found->is_null() ? nullptr : &*found;
  }
  void Text(const char* key, std::string& into) const {
    if (const Json* value = Member(key)) {
      if (!value->is_string()) Fail(key, "a text");
      into = value->get<std::string>();
    }
  }
  void Integer(const char* key, int& into) const {
    if (const Json* value = Member(key)) {
      if (!value->is_number_integer()) Fail(key, "an integer");
      into = value->get<int>();
    }
  }
  // Gives for example "cvdk_module_config.json.config_sdk.sdk_list[0].version is not a text". It
  // never returns, so callers can use the value straight after their check.
  [[noreturn]] void Fail(const char* key, const char* expected) const {
    throw reflect::Error(where_ + "." + key + " is not " + expected);
  }

 private:
  const Json& object_;
  std::string where_;
};

SDK ReadSdk(const Json& json, const std::string& where) {
  // A null list entry is an error here, unlike a null member, because entries do not pass through
  // Member.
  if (!json.is_object()) throw reflect::Error(where + " is not an object");
  const Reader reader(json, where);
  SDK sdk;
  reader.Integer("sdk_type", sdk.sdk_type);
  reader.Text("sdk_id", sdk.sdk_id);
  reader.Text("jar_name", sdk.jar_name);
  reader.Text("version", sdk.version);
  reader.Text("fversion", sdk.fversion);
  if (const Json* extr = reader.Member("extr")) {
    // The kind is checked first because AsMap below relies on an object.
    if (!extr->is_object()) reader.Fail("extr", "an object");
    sdk.extr = FromJson(*extr).AsMap();
  }
  return sdk;
}

// A missing or null key gives none, but {} gives a Module with empty fields, so a caller can tell
// an absent module from an empty one.
std::optional<Module> ReadModule(const Json& config, const char* key, const std::string& file) {
  const Reader top(config, file);
  const Json* json = top.Member(key);
  if (json == nullptr) return std::nullopt;
  if (!json->is_object()) top.Fail(key, "an object");
  const std::string where = file + "." + key;
  const Reader reader(*json, where);
  Module module;
  reader.Text("module_name", module.module_name);
  reader.Text("jar_name", module.jar_name);
  if (const Json* list = reader.Member("sdk_list")) {
    if (!list->is_array()) reader.Fail("sdk_list", "a list");
    // Keeps the list's order, and the index goes into the path so that an error points to the
    // exact entry.
    for (std::size_t i = 0; i < list->size(); ++i) {
      module.sdk_list.push_back(
          ReadSdk((*list)[i], where + ".sdk_list[" + std::to_string(i) + "]"));
    }
  }
  return module;
}

}  // namespace

std::optional<Config> Config::Read(const std::string& text, const std::string& fileName) {
  // Only an empty text gives none; "{}" gives a Config with every default.
  if (text.empty()) return std::nullopt;
  const Json json = ParseObject(text, fileName);
  Config config;
  ReadNumber(json, "cvdk_conf_id", config.cvdk_conf_id);
  ReadNumber(json, "game_type", config.game_type);
  ReadNumber(json, "cvdk_game_id", config.cvdk_game_id);
  ReadNumber(json, "os", config.os);
  ReadNumber(json, "encrypt", config.encrypt);
  ReadNumber(json, "region_id", config.region_id);
  ReadNumber(json, "orientation", config.orientation);
  // ["a", 1, "b"] gives a and b, so positions can shift. A single text instead of a list leaves
  // server_url empty.
  if (const auto urls = json.find("server_url"); urls != json.end() && urls->is_array()) {
    for (const Json& url : *urls) {
      if (url.is_string()) config.server_url.push_back(url.get<std::string>());
    }
  }
  return config;
}

const std::optional<Module>& ModuleConfig::Find(const std::string& key) const {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::optional<Module> none;
  if (key == "platform_sdk") return platform_sdk;
  if (key == "config_sdk") return config_sdk;
  if (key == "stat_sdk") return stat_sdk;
  if (key == "h5_sdk") return h5_sdk;
  if (key == "server_sdk") return server_sdk;
  if (key == "push_sdk") return push_sdk;
  if (key == "tool_sdk") return tool_sdk;
  if (key == "ad_sdk") return ad_sdk;
  return none;
}

std::optional<ModuleConfig> ModuleConfig::Read(const std::string& text,
                                               const std::string& fileName) {
  if (text.empty()) return std::nullopt;
  const Json json = ParseObject(text, fileName);
  const Reader reader(json, fileName);
  ModuleConfig config;
  reader.Text("server_version", config.server_version);
  reader.Text("cvdk_client_secret", config.cvdk_client_secret);
  reader.Text("scheme_name", config.scheme_name);
  // An Error from any module leaves this function, so one malformed entry means no ModuleConfig at
  // all.
  config.platform_sdk = ReadModule(json, "platform_sdk", fileName);
  config.config_sdk = ReadModule(json, "config_sdk", fileName);
  config.stat_sdk = ReadModule(json, "stat_sdk", fileName);
  config.h5_sdk = ReadModule(json, "h5_sdk", fileName);
  config.server_sdk = ReadModule(json, "server_sdk", fileName);
  config.push_sdk = ReadModule(json, "push_sdk", fileName);
  config.tool_sdk = ReadModule(json, "tool_sdk", fileName);
  config.ad_sdk = ReadModule(json, "ad_sdk", fileName);
  return config;
}

}  // namespace CorvelFramework

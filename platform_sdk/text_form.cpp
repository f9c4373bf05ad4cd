/*
 * Converts between JSON and registry values in both directions, and turns either into plain text.
 * FromJson and ToJson call themselves for nested lists and objects, and the TextForm for values
 * goes through ToJson unless it already has a string.
 */
#include "platform_sdk/text_form.h"

#include "platform/reflect/error.h"

namespace CorvelFramework {

reflect::Value FromJson(const nlohmann::ordered_json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::string:
      return json.get<std::string>();
    case nlohmann::json::value_t::boolean:
      return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return json.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned:
      // The parser marks a non-negative integer such as 7 as unsigned, so ordinary positive
      // numbers arrive here and -7 takes the case above. Both end up as the registry's one integer
      // kind.
      return static_cast<std::int64_t>(json.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return json.get<double>();
    case nlohmann::json::value_t::array: {
      reflect::List list;
      for (const auto& item : json) list.push_back(FromJson(item));
      return list;
    }
    case nlohmann::json::value_t::object: {
      reflect::Map map;
      for (const auto& [key, item] : json.items()) map.Set(key, FromJson(item));
      return map;
    }
    // JSON null lands here and becomes nil.
    default:
      return {};
  }
}

nlohmann::ordered_json ToJson(const reflect::Value& value) {
  using Kind = reflect::Value::Kind;
  switch (value.kind()) {
    case Kind::Nil:
      return nullptr;
    case Kind::Boolean:
      return value.AsBool();
    case Kind::Integer:
      return value.AsInt();
    case Kind::Number:
      return value.AsNumber();
    case Kind::String:
      return value.AsString();
    case Kind::List: {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const reflect::Value& item : value.AsList()) list.push_back(ToJson(item));
      return list;
    }
    case Kind::Map: {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      for (const auto& [key, item] : value.AsMap()) object[key] = ToJson(item);
      return object;
    }
    case Kind::Object:
    case Kind::Function:
      break;
  }
  // Reached only by the two kinds that break out of the switch. One such item deep inside a list
  // or map makes the whole conversion throw.
  throw reflect::Error("a " + value.Describe() + " has no JSON form");
}

std::string TextForm(const reflect::Value& value) {
  if (const std::string* text = value.GetIf<std::string>()) return *text;
  return TextForm(ToJson(value));
}

std::string TextForm(const nlohmann::ordered_json& json) {
  if (json.is_string()) return json.get<std::string>();
  if (json.is_null()) return {};
  // An indent of -1 gives one line without spaces. The replace handler swaps invalid UTF-8 for the
  // replacement character, where the default would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace CorvelFramework

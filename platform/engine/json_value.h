#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect/value.h"

namespace engine {

// A JSON value as a host value: objects become maps (keys in the document's order), arrays
// lists, null nil. Works for the plain and the order-keeping JSON types. Any thread.
template <class Json>
reflect::Value JsonToValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.template get<bool>();
    case Json::value_t::number_integer:
      return value.template get<std::int64_t>();
    case Json::value_t::number_unsigned:
      return static_cast<std::int64_t>(value.template get<std::uint64_t>());
    case Json::value_t::number_float:
      return value.template get<double>();
    case Json::value_t::string:
      return value.template get<std::string>();
    case Json::value_t::array: {
      reflect::List list;
      for (const Json& item : value) list.push_back(JsonToValue(item));
      return list;
    }
    case Json::value_t::object: {
      reflect::Map map;
      for (const auto& [key, item] : value.items()) map.Set(key, JsonToValue(item));
      return map;
    }
    default:
      return {};
  }
}

}  // namespace engine

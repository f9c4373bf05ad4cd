#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

// A dictionary that the plain-record JSON serialiser can store: it is written as two parallel
// lists "_keys" and "_values" and rebuilt from them, pairing up to the shorter list.
// Single-thread use.
template <class TKey, class TValue>
class SerializableDictionary : public std::map<TKey, TValue> {
 public:
  static constexpr const char* kDuplicateKeyError =
      "An item with the same key has already been added.";

  // Before serialising: the lists follow the dictionary's entries in its order.
  void OnBeforeSerialize() {
    _keys.clear();
    _values.clear();
    _keys.reserve(this->size());
    _values.reserve(this->size());
    for (const auto& [key, value] : *this) {
      _keys.push_back(key);
      _values.push_back(value);
    }
  }

  // After deserialising: a key that repeats in the list fails the rebuild with
  // std::invalid_argument, keeping the entries added before it.
  void OnAfterDeserialize() {
    this->clear();
    const std::size_t pairs = std::min(_keys.size(), _values.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      if (!this->emplace(_keys[i], _values[i]).second) {
        throw std::invalid_argument(kDuplicateKeyError);
      }
    }
  }

  std::vector<TKey> _keys;
  std::vector<TValue> _values;
};

template <class TKey, class TValue>
void to_json(nlohmann::ordered_json& json, const SerializableDictionary<TKey, TValue>& dictionary) {
  SerializableDictionary<TKey, TValue> written = dictionary;
  written.OnBeforeSerialize();
  json = nlohmann::ordered_json{{"_keys", written._keys}, {"_values", written._values}};
}

template <class TKey, class TValue>
void from_json(const nlohmann::ordered_json& json,
               SerializableDictionary<TKey, TValue>& dictionary) {
  dictionary._keys = json.value("_keys", std::vector<TKey>{});
  dictionary._values = json.value("_values", std::vector<TValue>{});
  dictionary.OnAfterDeserialize();
}

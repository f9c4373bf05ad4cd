/*
 * Gives lists and maps a JSON form through one variadic template with two specialisations. A list
 * is stored directly under "target"; a map is flattened into two lists on writing and paired up
 * again on reading. The to_json and from_json overloads are found by the JSON library through
 * argument-dependent lookup and drive the conversion hooks.
 */
#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Mox::Dravel {

// Wrappers that let the plain-record JSON serialiser write a list, or a dictionary as parallel
// "keys" and "values" lists. Serialization<T> wraps a list, Serialization<TKey, TValue> a
// dictionary. Single-thread use.
template <class... Types>
class Serialization;

template <class T>
class Serialization<T> {
 public:
  // The library's get() default-constructs the wrapper before from_json fills it.
  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}

  // A reference into the wrapper, valid only while the wrapper lives.
  const std::vector<T>& ToList() const { return target; }

  std::vector<T> target;
};

// target holds the real content; keys and values are transfer lists, out of date after a change to
// target until OnBeforeSerialize refills them.
template <class TKey, class TValue>
class Serialization<TKey, TValue> {
 public:
  static constexpr const char* kDuplicateKeyError =
      "An item with the same key has already been added.";

  Serialization() = default;
  explicit Serialization(std::map<TKey, TValue> dictionary) : target(std::move(dictionary)) {}

  const std::map<TKey, TValue>& ToDictionary() const { return target; }

  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (const auto& [key, value] : target) {
      keys.push_back(key);
      values.push_back(value);
    }
  }

  // Pairs the lists up to the shorter one; a key that repeats fails with std::invalid_argument.
  void OnAfterDeserialize() {
    target.clear();
    const std::size_t pairs = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      // emplace does not overwrite, so a repeat shows up as false. With keys a, b, a and three
      // values, the throw leaves a and b in target.
      if (!target.emplace(keys[i], values[i]).second)
        throw std::invalid_argument(kDuplicateKeyError);
    }
  }

  std::vector<TKey> keys;
  std::vector<TValue> values;
  std::map<TKey, TValue> target;
};

template <class T>
void to_json(nlohmann::ordered_json& json, const Serialization<T>& wrapper) {
  json = nlohmann::ordered_json{{"target", wrapper.target}};
}

template <class T>
void from_json(const nlohmann::ordered_json& json, Serialization<T>& wrapper) {
  // A missing "target" gives an empty list rather than an error.
  wrapper.target = json.value("target", std::vector<T>{});
}

template <class TKey, class TValue>
void to_json(nlohmann::ordered_json& json, const Serialization<TKey, TValue>& wrapper) {
  // Works on a copy because filling the lists changes the wrapper, which is const here; the price
  // is copying the whole map.
  Serialization<TKey, TValue> written = wrapper;
  written.OnBeforeSerialize();
  json = nlohmann::ordered_json{{"keys", written.keys}, {"values", written.values}};
}

template <class TKey, class TValue>
void from_json(const nlohmann::ordered_json& json, Serialization<TKey, TValue>& wrapper) {
  // A missing list reads as empty, and pairing up to the shorter list then yields an empty
  // dictionary.
  wrapper.keys = json.value("keys", std::vector<TKey>{});
  wrapper.values = json.value("values", std::vector<TValue>{});
  wrapper.OnAfterDeserialize();
}

}  // namespace Mox::Dravel

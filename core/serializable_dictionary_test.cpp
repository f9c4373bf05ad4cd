/*
 * Checks the JSON form of the dictionary in both directions, including lists of unequal length and
 * a repeated key.
 */
#include "core/serializable_dictionary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Offsets = SerializableDictionary<int, std::string>;

TEST(SerializableDictionaryTest, IsWrittenAsParallelKeyAndValueLists) {
  Offsets offsets;
  offsets[2] = "foot";
  offsets[0] = "eye";
  nlohmann::ordered_json json = offsets;
  // Key 2 was inserted first, but the std::map base iterates in ascending order, so 0 leads.
  EXPECT_EQ(json.dump(), R"({"_keys":[0,2],"_values":["eye","foot"]})");
}

TEST(SerializableDictionaryTest, ThreeKeysAndTwoValuesDeserialiseToTwoEntries) {
  auto json = nlohmann::ordered_json::parse(R"({"_keys":[0,1,2],"_values":["eye","middle"]})");
  Offsets offsets = json.get<Offsets>();
  // min(3, 2) gives two pairs; key 2 has no value and is dropped.
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets.at(0), "eye");
  EXPECT_EQ(offsets.at(1), "middle");
}

TEST(SerializableDictionaryTest, ARepeatedKeyFailsTheRebuild) {
  auto json = nlohmann::ordered_json::parse(R"({"_keys":[1,1],"_values":["a","b"]})");
  EXPECT_THROW(json.get<Offsets>(), std::invalid_argument);
}

TEST(SerializableDictionaryTest, RoundTripKeepsEveryEntry) {
  Offsets offsets;
  offsets[1] = "middle";
  offsets[5] = "far";
  nlohmann::ordered_json json = offsets;
  // Equality comes from std::map and compares entries alone: the rebuilt object's _keys and
  // _values are filled while those of offsets are empty.
  EXPECT_EQ(json.get<Offsets>(), offsets);
}

}  // namespace

/*
 * Pins the exact JSON text of both wrappers and the rules for rebuilding a dictionary from its
 * lists.
 */
#include "core/serialization.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Mox::Dravel {
namespace {

TEST(SerializationTest, AListIsWrittenUnderTarget) {
  Serialization<int> wrapper(std::vector<int>{3, 1, 2});
  nlohmann::ordered_json json = wrapper;
  EXPECT_EQ(json.dump(), R"({"target":[3,1,2]})");
  // The temporary wrapper lives until the end of the full expression, so the reference from ToList
  // is still valid in the comparison.
  EXPECT_EQ(json.get<Serialization<int>>().ToList(), (std::vector<int>{3, 1, 2}));
}

TEST(SerializationTest, ADictionaryIsWrittenAsKeysAndValuesInItsOrder) {
  // Given with "b" first; std::map sorts it, so "a" is written first.
  Serialization<std::string, int> wrapper(std::map<std::string, int>{{"b", 2}, {"a", 1}});
  nlohmann::ordered_json json = wrapper;
  EXPECT_EQ(json.dump(), R"({"keys":["a","b"],"values":[1,2]})");
}

TEST(SerializationTest, ADictionaryIsRebuiltPairwiseUpToTheShorterList) {
  auto json = nlohmann::ordered_json::parse(R"({"keys":["a","b","c"],"values":[1,2]})");
  auto wrapper = json.get<Serialization<std::string, int>>();
  // "c" has no partner in the two values and is dropped.
  EXPECT_EQ(wrapper.ToDictionary(), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
}

TEST(SerializationTest, ARepeatedDictionaryKeyFailsTheRebuild) {
  auto json = nlohmann::ordered_json::parse(R"({"keys":["a","a"],"values":[1,2]})");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_THROW((json.get<Serialization<std::string, int>>()), std::invalid_argument);
}

}  // namespace
}  // namespace Mox::Dravel

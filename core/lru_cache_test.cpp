/*
 * Checks the recency order of LRUCache by popping entries from its old end, where the values show
 * which entry went. The cases set a few keys, touch or remove some, then compare the popped values
 * and the count.
 */
#include "core/lru_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Sets the keys in order with the values 1, 2, 3, ...
void Fill(LRUCache<int>& cache, std::initializer_list<std::string> keys) {
  // The value tells the position: for a, b, c the cache holds 1, 2, 3, with a the oldest.
  int value = 1;
  for (const auto& key : keys) cache.Set(key, value++);
}

TEST(LRUCacheTest, GetMakesTheEntryMostRecentSoPopTailTakesTheNextOldest) {
  LRUCache<int> cache;
  cache.Set("a", 1);
  cache.Set("b", 2);
  cache.Set("c", 3);
  // The order from newest to oldest is now a, c, b, so the pops give 2, 3, 1.
  EXPECT_EQ(cache.Get("a"), 1);
  EXPECT_EQ(cache.PopTail(), 2);
  EXPECT_EQ(cache.PopTail(), 3);
  EXPECT_EQ(cache.PopTail(), 1);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(LRUCacheTest, TryGetValueLeavesTheOrderAsItIs) {
  LRUCache<int> cache;
  cache.Set("a", 1);
  cache.Set("b", 2);
  int value = 0;
  ASSERT_TRUE(cache.TryGetValue("a", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(cache.TryGetValue("z", value));
  EXPECT_EQ(cache.PopTail(), 1);
}

TEST(LRUCacheTest, PopTailOnAnEmptyCacheGivesNoneAndKeepsTheSizeAtZero) {
  LRUCache<std::shared_ptr<int>> cache;
  // The default of a shared_ptr is null.
  EXPECT_EQ(cache.PopTail(), nullptr);
  EXPECT_EQ(cache.Count(), 0);
  cache.RemoveLast();
  EXPECT_EQ(cache.Count(), 0);
}

TEST(LRUCacheTest, SettingAPresentKeyReplacesTheValueAndMakesItMostRecent) {
  LRUCache<int> cache;
  Fill(cache, {"a", "b"});
  cache.Set("a", 10);
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache.PopTail(), 2);
  EXPECT_EQ(cache.PopTail(), 10);
}

TEST(LRUCacheTest, GetOfAMissingKeyGivesTheDefault) {
  LRUCache<int> cache;
  Fill(cache, {"a"});
  EXPECT_EQ(cache.Get("missing"), 0);
  // The failed lookup has not added an entry.
  EXPECT_EQ(cache.Count(), 1);
}

TEST(LRUCacheTest, RemoveAndRemoveLastUnlinkTheirEntries) {
  LRUCache<int> cache;
  Fill(cache, {"a", "b", "c"});
  cache.Remove("b");
  cache.Remove("missing");
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_FALSE(cache.GetDict().contains("b"));
  // With b gone, a is the oldest and is dropped, leaving c.
  cache.RemoveLast();
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.GetDict().at("c")->Value, 3);
  EXPECT_EQ(cache.PopTail(), 3);
}

TEST(LRUCacheTest, ClearDropsEveryEntryAndTheCacheStaysUsable) {
  LRUCache<int> cache;
  Fill(cache, {"a", "b"});
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_TRUE(cache.GetDict().empty());
  // Works because Clear also points the sentinel back at itself.
  cache.Set("c", 7);
  EXPECT_EQ(cache.PopTail(), 7);
}

}  // namespace

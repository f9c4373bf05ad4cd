/*
 * Checks that the singleton builds one object on demand and calls its Initialize once, with false,
 * after construction has finished.
 */
#include "core/singleton.h"

#include <gtest/gtest.h>

namespace Mox::Dravel {
namespace {

class CountingManager : public Singleton<CountingManager> {
 public:
  void Initialize(bool initNow) override {
    ++initializeCalls;
    initializedWith = initNow;
    constructedBeforeInitialize = constructed;
  }

  bool constructed = true;
  int initializeCalls = 0;
  // Starts as true, so that reading false afterwards proves Initialize stored its argument.
  bool initializedWith = true;
  bool constructedBeforeInitialize = false;

 private:
  // The constructor is private, so the base needs friendship to build the object.
  friend class Singleton<CountingManager>;
  CountingManager() = default;
};

TEST(SingletonTest, InitializeRunsWithFalseOnTheWholeObjectBeforeInstanceReturns) {
  CountingManager& manager = CountingManager::Instance();
  EXPECT_EQ(manager.initializeCalls, 1);
  EXPECT_FALSE(manager.initializedWith);
  EXPECT_TRUE(manager.constructedBeforeInitialize);
}

TEST(SingletonTest, LaterReadsGiveTheSameObjectWithoutInitializingAgain) {
  CountingManager& first = CountingManager::Instance();
  CountingManager& second = CountingManager::Instance();
  EXPECT_EQ(&first, &second);
  // The object outlives a single test, so the count is 1 in whichever order the tests run.
  EXPECT_EQ(second.initializeCalls, 1);
}

}  // namespace
}  // namespace Mox::Dravel

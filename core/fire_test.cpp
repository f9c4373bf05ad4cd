/*
 * Tests the event bus through its public static functions. Subscribers made by Noting append to a
 * list in the fixture, and Take returns that list and empties it, so each check sees only the
 * calls since the last one. As the bus is shared by the whole process, the fixture clears it after
 * every test.
 */
#include "core/fire.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fire_id.h"

namespace Mox::Dravel {
namespace {

class FireTest : public ::testing::Test {
 protected:
  // The subscribers hold a pointer to this fixture, so they have to leave the bus before the
  // fixture's members are destroyed.
  ~FireTest() override { Fire::clear(); }

  // A subscriber that notes its name and the first parameter it receives.
  Fire::FireEventDelegate Noting(const std::string& name) {
    return Fire::FireEventDelegate([this, name](const Fire::EventParams& params) {
      // Subscriber a fired with x records a:x, and with no parameters just a. The parameter must
      // be a std::string, not a literal, or any_cast throws.
      calls.push_back(params.empty() ? name : name + ":" + std::any_cast<std::string>(params[0]));
    });
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  // Only the addresses of the two targets matter; their values are not read.
  int targetA = 0;
  int targetB = 0;
};

TEST_F(FireTest, SubscribersAreCalledInSubscriptionOrderWithTheParameters) {
  Fire::on("e", Noting("a"), &targetA);
  Fire::on("e", Noting("b"), &targetB);
  Fire::fire("e", {std::string("x")});
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:x", "b:x"}));
  Fire::fire("nobody", {});
  EXPECT_TRUE(Take().empty());
}

TEST_F(FireTest, SubscribingTheSameActionTwiceCallsItOncePerFire) {
  auto action = Noting("a");
  Fire::on("e", action, &targetA);
  Fire::on("e", action, &targetA);
  Fire::fire("e", {});
  EXPECT_EQ(Take(), std::vector<std::string>{"a"});
}

TEST_F(FireTest, SubscribingToASecondEventMovesTheAction) {
  auto action = Noting("a");
  Fire::on("first", action, &targetA);
  Fire::on("second", action, &targetA);
  Fire::fire("first", {});
  EXPECT_TRUE(Take().empty());
  Fire::fire("second", {});
  EXPECT_EQ(Take(), std::vector<std::string>{"a"});
}

TEST_F(FireTest, UnsubscribingATargetRemovesAllItsSubscriptionsOnly) {
  Fire::on("e1", Noting("a1"), &targetA);
  Fire::on("e2", Noting("a2"), &targetA);
  Fire::on("e3", Noting("a3"), &targetA);
  // Shares e1 with a1 but has the other target, so it must survive the removal.
  Fire::on("e1", Noting("b1"), &targetB);
  Fire::un(static_cast<Fire::Target>(&targetA));
  for (const char* event : {"e1", "e2", "e3"}) Fire::fire(event, {});
  EXPECT_EQ(Take(), std::vector<std::string>{"b1"});
}

TEST_F(FireTest, ACopyOfTheActionUnsubscribesIt) {
  auto action = Noting("a");
  Fire::on("e", action, &targetA);
  Fire::FireEventDelegate copy = action;
  Fire::un(copy);
  // Unsubscribing an unknown delegate does nothing.
  Fire::un(Noting("never subscribed"));
  Fire::fire("e", {});
  EXPECT_TRUE(Take().empty());
}

TEST_F(FireTest, SubscribersMayChangeTheSubscriptionsWhileAnEventIsDelivered) {
  auto late = Noting("late");
  Fire::FireEventDelegate self;
  // Assigned after its declaration because the lambda refers to self, which must hold its final id
  // by the time it runs.
  self = Fire::FireEventDelegate([&](const Fire::EventParams&) {
    calls.push_back("self");
    Fire::un(self);
    Fire::on("e", late, &targetB);
  });
  Fire::on("e", self, &targetA);
  Fire::on("e", Noting("b"), &targetB);
  Fire::fire("e", {});
  // Delivery uses the list as it was at the start, self and b, so late is not called although it
  // is already subscribed.
  EXPECT_EQ(Take(), (std::vector<std::string>{"self", "b"}));
  Fire::fire("e", {});
  // By now self is gone and late was added after b.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b", "late"}));
}

TEST_F(FireTest, ARefusedSubscriptionChangesNothing) {
  auto action = Noting("a");
  EXPECT_THROW(Fire::on("e", action, nullptr), std::invalid_argument);
  EXPECT_THROW(Fire::on("e", Fire::FireEventDelegate(), &targetA), std::invalid_argument);
  Fire::fire("e", {});
  EXPECT_TRUE(Take().empty());
  // The refused calls left no trace of the action, so it can still be subscribed normally.
  Fire::on("other", action, &targetA);
  Fire::fire("other", {});
  EXPECT_EQ(Take(), std::vector<std::string>{"a"});
}

TEST_F(FireTest, AThrowingSubscriberEndsTheFire) {
  Fire::on("e", Fire::FireEventDelegate([](const Fire::EventParams&) {
             throw std::runtime_error("subscriber failed");
           }),
           &targetA);
  Fire::on("e", Noting("b"), &targetB);
  EXPECT_THROW(Fire::fire("e", {}), std::runtime_error);
  EXPECT_TRUE(Take().empty());
}

TEST_F(FireTest, ClearStartsTheBusAfresh) {
  auto action = Noting("a");
  Fire::on("e", action, &targetA);
  Fire::clear();
  Fire::fire("e", {});
  EXPECT_TRUE(Take().empty());
  // The delegate keeps its id across clear. Had the bus kept its record of that id, this call
  // would count as a repeat and add nothing.
  Fire::on("e", action, &targetA);
  Fire::fire("e", {});
  EXPECT_EQ(Take(), std::vector<std::string>{"a"});
}

// Samples several prefixes and the unusual spellings, which must match the identifiers exactly.
TEST(FireIDTest, EachNameEqualsItself) {
  EXPECT_STREQ(FireID::SE_PLAY, "SE_PLAY");
  EXPECT_STREQ(FireID::RST_CREATE_ASSET_SATTISTICS_DATA, "RST_CREATE_ASSET_SATTISTICS_DATA");
  EXPECT_STREQ(FireID::STORY_REFRESH_LEFT_DELATENULL, "STORY_REFRESH_LEFT_DELATENULL");
  EXPECT_STREQ(FireID::BATTLE_DEBUGER_PRINT_LOG, "BATTLE_DEBUGER_PRINT_LOG");
  EXPECT_STREQ(FireID::RST_UPDATE_2, "RST_UPDATE_2");
}

}  // namespace
}  // namespace Mox::Dravel

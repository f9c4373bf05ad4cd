/*
 * Checks that equal seeds repeat a sequence, that draws stay in range and that scripted values
 * come before generated ones. Generator and script are process-wide, so the fixture resets both
 * around each test.
 */
#include "platform/engine/random.h"

#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { Random::Reset(); }
  void TearDown() override { Random::Reset(); }

  static std::vector<float> draw(int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(Random::value());
    return values;
  }
};

TEST_F(RandomTest, SameSeedGivesTheSameSequence) {
  std::vector<float> fromDefault = draw(16);
  Random::Reset();
  EXPECT_EQ(draw(16), fromDefault);

  Random::InitState(77);
  std::vector<float> fromSeed = draw(16);
  EXPECT_NE(fromSeed, fromDefault);
  Random::InitState(77);
  EXPECT_EQ(draw(16), fromSeed);
}

TEST_F(RandomTest, DrawsStayInTheirRanges) {
  for (int i = 0; i < 2000; ++i) {
    float unit = Random::value();
    EXPECT_GE(unit, 0.0f);
    EXPECT_LE(unit, 1.0f);
    int whole = Random::Range(-3, 4);
    EXPECT_GE(whole, -3);
    EXPECT_LT(whole, 4);
    float real = Random::Range(2.5f, 3.5f);
    EXPECT_GE(real, 2.5f);
    EXPECT_LE(real, 3.5f);
  }
  // Empty and reversed ranges return min.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST_F(RandomTest, ScriptedValuesComeFirstThenTheGeneratorResumes) {
  std::vector<float> generated = draw(2);
  Random::Reset();

  // Each call takes one value: with 10 to 20, 0.0 gives 10 and 1.0 gives 10 + min(10, 9) = 19; 0.5
  // of 8.0 gives 4.
  Random::Script({0.25f, 1.0f, 0.0f, 1.0f, 0.5f});
  EXPECT_EQ(Random::value(), 0.25f);
  EXPECT_EQ(Random::value(), 1.0f);
  EXPECT_EQ(Random::Range(10, 20), 10);
  // A draw of exactly 1 still stays below the exclusive end.
  EXPECT_EQ(Random::Range(10, 20), 19);
  EXPECT_EQ(Random::Range(0.0f, 8.0f), 4.0f);
  // Scripted draws do not advance the generator, so it still gives its first two values after the
  // reset.
  EXPECT_EQ(draw(2), generated);
}

}  // namespace
}  // namespace engine

/*
 * Checks TypingEffect on a text field under the root by stepping the engine clock and reading back
 * how much of the text is printed. The tests set the label's text, start an effect on it, print at
 * 0.1 s a character and compare the printed text, the reported line numbers and the end reports.
 * The callbacks handed to Start fill the fixture's counters.
 */
#include "ui/toolkit/typing_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class TypingEffectTest : public UIContentTest {
 protected:
  TypingEffectTest() {
    label = std::make_shared<GTextField>();
    GRoot::inst().AddChild(label);
  }

  // One timer interval of 0.1 s a frame.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) engine.Step(0.1);
  }

  std::shared_ptr<GTextField> label;
  std::vector<int> lines;
  int ended = 0;
};

TEST_F(TypingEffectTest, TimedPrintingReportsEachNewLineAndTheEnd) {
  label->SetText("ab\ncd\n\nef");
  TypingEffect effect(label);
  // A false report would add 100, so it cannot pass for the single end report expected below.
  effect.Start([this](bool done) { ended += done ? 1 : 100; },
               [this](int line) { lines.push_back(line); });
  EXPECT_EQ(effect.printedText(), "") << "every character hidden";
  effect.PrintAll(0.1f);
  EXPECT_EQ(effect.printedText(), "a");
  EXPECT_EQ(lines, (std::vector<int>{1}));
  // A frame prints one visible character together with the line breaks after it: from "ab\nc" one
  // frame adds "d" and both breaks.
  const std::vector<std::string> shown{"ab\n", "ab\nc", "ab\ncd\n\n", "ab\ncd\n\ne",
                                       "ab\ncd\n\nef"};
  for (const std::string& expected : shown) {
    Frames(1);
    EXPECT_EQ(effect.printedText(), expected);
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 4})) << "the empty third line prints nothing";
  EXPECT_EQ(ended, 0);
  Frames(1);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(effect.isPrinting());
  Frames(3);
  EXPECT_EQ(ended, 1) << "once";

  // The line count starts again: the first line is reported anew.
  label->SetText("你好\n!");
  // Started without callbacks, the effect goes on using the earlier ones: lines and ended still
  // grow below.
  effect.Start();
  effect.PrintAll(0.1f);
  EXPECT_EQ(effect.printedText(), "你");
  // The three frames print "好" with its break, then "!", then report the end.
  Frames(3);
  EXPECT_EQ(effect.printedText(), "你好\n!");
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 4, 1, 2}));
  EXPECT_EQ(ended, 2);
}

TEST_F(TypingEffectTest, CancelShowsEverythingWithoutAnEndReport) {
  label->SetText("abc");
  TypingEffect effect(label);
  EXPECT_FALSE(effect.Print()) << "not started";
  effect.Start([this](bool) { ++ended; }, nullptr);
  effect.PrintAll(0.1f);
  effect.Cancel();
  EXPECT_EQ(effect.printedText(), "abc");
  Frames(5);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(effect.Print());
}

}  // namespace
}  // namespace Loomkit

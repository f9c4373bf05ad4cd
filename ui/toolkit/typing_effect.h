#pragma once

#include <memory>
#include <string>

#include "core/framework_delegates.h"
#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/timers.h"

namespace Loomkit {

// The typewriter effect of a text: Start hides every character, Print shows the next one
// (characters are code points; line feeds show with the character before them), PrintAll shows
// one every `interval` seconds on the toolkit's timers. Started with callbacks, the timed
// printing reports the 1-based line of each printed character whenever it changes, and its end.
// Main thread only.
class TypingEffect {
 public:
  explicit TypingEffect(std::shared_ptr<GTextField> textField);
  ~TypingEffect();
  TypingEffect(const TypingEffect&) = delete;
  TypingEffect& operator=(const TypingEffect&) = delete;

  // Hides every character of the text as it is now; printing starts from the first.
  void Start();
  void Start(Mox::Dravel::ActionBool endEvent, Mox::Dravel::ActionInt printEvent);
  // Shows the next character; false when every one is shown (or the effect was not started).
  bool Print();
  // Prints one character now and one more each `interval` seconds, then ends.
  void PrintAll(float interval);
  // Stops the timed printing and shows the whole text.
  void Cancel();

  // The part of the text shown so far.
  std::string printedText() const { return text_.substr(0, printed_); }
  bool isPrinting() const { return printing_; }

 private:
  void PrintStep();
  void StopTimer();
  // The 1-based line of the character starting at byte `position`.
  int LineAt(std::size_t position) const;

  std::shared_ptr<GTextField> textField_;
  std::string text_;
  // Bytes of text_ shown.
  std::size_t printed_ = 0;
  std::size_t lastCharacter_ = 0;
  bool started_ = false;
  bool printing_ = false;
  float interval_ = 0;
  TimerCallback step_;

  Mox::Dravel::ActionBool _printEndEvent;
  Mox::Dravel::ActionInt _printEvent;
  int _printLine = 0;
};

}  // namespace Loomkit

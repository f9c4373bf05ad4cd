#include "ui/toolkit/typing_effect.h"

#include <algorithm>

namespace Loomkit {
namespace {

bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

// The timer is taken off in the destructor, so the step never outlives the effect.
TypingEffect::TypingEffect(std::shared_ptr<GTextField> textField)
    : textField_(std::move(textField)), step_([this](const reflect::Value&) { PrintStep(); }) {}

TypingEffect::~TypingEffect() {
  StopTimer();
}

void TypingEffect::Start() {
  StopTimer();
  text_ = textField_ ? textField_->text() : std::string();
  printed_ = 0;
  started_ = true;
}

void TypingEffect::Start(Mox::Dravel::ActionBool endEvent, Mox::Dravel::ActionInt printEvent) {
  _printEndEvent = std::move(endEvent);
  _printEvent = std::move(printEvent);
  Start();
}

bool TypingEffect::Print() {
  if (!started_ || printed_ >= text_.size()) return false;
  lastCharacter_ = printed_;
  std::size_t end = printed_ + 1;
  while (end < text_.size() && IsContinuationByte(text_[end])) ++end;
  // A line feed has nothing to show: it goes with the character before it.
  while (end < text_.size() && text_[end] == '\n') ++end;
  printed_ = end;
  return true;
}

int TypingEffect::LineAt(std::size_t position) const {
  const auto before = text_.begin() + static_cast<std::ptrdiff_t>(position);
  return 1 + static_cast<int>(std::count(text_.begin(), before, '\n'));
}

void TypingEffect::PrintAll(float interval) {
  StopTimer();
  interval_ = interval;
  PrintStep();
}

void TypingEffect::PrintStep() {
  if (!Print()) {
    StopTimer();
    _printLine = 0;
    if (_printEndEvent) {
      const Mox::Dravel::ActionBool ended = _printEndEvent;
      ended(true);
    }
    return;
  }
  // Waiting is set up before the report: the callback may cancel or restart the effect.
  if (!printing_) {
    printing_ = true;
    Timers::inst().Add(interval_, 0, step_);
  }
  const int line = LineAt(lastCharacter_);
  if (_printEvent && line != _printLine) {
    _printLine = line;
    const Mox::Dravel::ActionInt printed = _printEvent;
    printed(line);
  }
}

void TypingEffect::Cancel() {
  StopTimer();
  printed_ = text_.size();
}

void TypingEffect::StopTimer() {
  if (!printing_) return;
  printing_ = false;
  Timers::inst().Remove(step_);
}

}  // namespace Loomkit

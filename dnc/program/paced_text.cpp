#include "dnc/program/paced_text.h"

#include <utility>

namespace korv {

PacedText::PacedText(EventLoop& loop, int intervalMs, std::function<void(const std::string&)> show)
    : loop_(loop), intervalMs_(intervalMs), show_(std::move(show)) {}

PacedText::~PacedText() {
  if (timer_ != 0) loop_.RemoveTimer(timer_);
}

void PacedText::Set(const std::string& text) {
  if (timer_ == 0) {
    Show(text);
    return;
  }
  waiting_ = text;
  waits_ = true;
}

void PacedText::Show(const std::string& text) {
  show_(text);
  timer_ = loop_.AddTimer(intervalMs_, false, [this] { IntervalEnded(); });
}

void PacedText::IntervalEnded() {
  timer_ = 0;
  if (!std::exchange(waits_, false)) return;
  Show(std::exchange(waiting_, std::string()));
}

}  // namespace korv

#pragma once
// A field of the main window that changes with every tape line (the line
// last sent) is written at most once an interval. Painting it for each of
// thousands of lines a second took most of the server's processor time,
// and a text replaced a millisecond later is read by nobody. The first text
// after a quiet interval shows at once; the latest one shows when the
// interval ends, so the field is never more than one interval behind. The
// timer runs only while a text waits.
#include <functional>
#include <string>

#include "platform/events/event_loop.h"

namespace korv {

class PacedText {
 public:
  PacedText(EventLoop& loop, int intervalMs, std::function<void(const std::string&)> show);
  ~PacedText();
  PacedText(const PacedText&) = delete;
  PacedText& operator=(const PacedText&) = delete;

  void Set(const std::string& text);

 private:
  void Show(const std::string& text);
  void IntervalEnded();

  EventLoop& loop_;
  int intervalMs_;
  std::function<void(const std::string&)> show_;
  std::string waiting_;
  bool waits_ = false;
  TimerId timer_ = 0;
};

}  // namespace korv

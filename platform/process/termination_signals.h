#pragma once
// The signals that ask a program to end (SIGTERM from a service manager or
// kill, SIGINT from Ctrl+C, SIGHUP when its terminal or session goes),
// taken on the program's event loop instead of ending the process on the
// spot, so the program ends as its own Close does: what it still holds is
// written and its last log line said. The signal handler only writes the
// signal's number into a pipe the loop watches. A program that does not
// come back to its loop within a second of the first signal (held in a
// wait, or busy) ends by that signal as if no handler were installed: a
// signal that asks a program to end always ends it.
#include <csignal>
#include <functional>

#include "platform/events/event_loop.h"

namespace korv {

class TerminationSignals {
 public:
  // `onSignal` runs on the loop with the signal's number, once for the
  // first of them; later ones are taken and left to it. One object per
  // process at a time.
  TerminationSignals(EventLoop& loop, std::function<void(int signal)> onSignal);
  // Puts back the handling there was before.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  // How long the loop has to take a signal before the signal ends the
  // program: longer than a start-up or a redraw keeps the loop away on a
  // loaded machine, shorter than a service manager waits for a stop.
  static constexpr unsigned kTakeWithinSeconds = 3;

 private:
  void Take();

  EventLoop& loop_;
  std::function<void(int)> onSignal_;
  WatchId watch_ = 0;
  int pipe_[2] = {-1, -1};
  bool taken_ = false;
  struct sigaction previous_[3] = {};
  struct sigaction previousAlarm_ = {};
};

}  // namespace korv

#include "platform/process/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korv {
namespace {

// The write end of the installed object's pipe, for the handler.
volatile sig_atomic_t signalPipe = -1;
// The first signal not yet taken by the loop, 0 when there is none.
volatile sig_atomic_t pendingSignal = 0;

void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (signalPipe >= 0) (void)!::write(signalPipe, &number, 1);
  // The loop may never come back (an open() that waits on a pipe restarts
  // after the handler): the alarm ends the program if it does not.
  if (pendingSignal == 0) {
    pendingSignal = signal;
    ::alarm(TerminationSignals::kTakeWithinSeconds);
  }
  errno = saved;
}

// The loop did not take the signal in time: the signal ends the program as
// it would have without a handler.
void OnTakeTimeOut(int) {
  const int signal = pendingSignal;
  if (signal == 0) return;
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

TerminationSignals::TerminationSignals(EventLoop& loop, std::function<void(int)> onSignal)
    : loop_(loop), onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  watch_ = loop_.AddWatch(pipe_[0], kIoReadable, [this](unsigned) { Take(); });
  signalPipe = pipe_[1];
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
  struct sigaction timeOut = {};
  timeOut.sa_handler = OnTakeTimeOut;
  sigemptyset(&timeOut.sa_mask);
  ::sigaction(SIGALRM, &timeOut, &previousAlarm_);
}

TerminationSignals::~TerminationSignals() {
  if (pipe_[0] < 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
  ::alarm(0);
  pendingSignal = 0;
  ::sigaction(SIGALRM, &previousAlarm_, nullptr);
  signalPipe = -1;
  loop_.RemoveWatch(watch_);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void TerminationSignals::Take() {
  unsigned char numbers[16];
  ssize_t n;
  int first = 0;
  while ((n = ::read(pipe_[0], numbers, sizeof numbers)) > 0) {
    if (first == 0) first = numbers[0];
  }
  if (first == 0) return;
  // Taken: the program ends its own way from here.
  ::alarm(0);
  pendingSignal = 0;
  if (taken_) return;
  taken_ = true;
  if (onSignal_) onSignal_(first);
}

}  // namespace korv

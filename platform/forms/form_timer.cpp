/*
 * Runs a form's timer on a window timer: Start and Stop keep running_, the window timer and the
 * forms clock's bookkeeping in step, and Start does nothing until the form has a window.
 */
#include "platform/forms/form_timer.h"

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/win/window.h"

namespace korv {

FormTimer::FormTimer(Form& form, std::string name) : form_(form), name_(std::move(name)) {
  EnsureForms();
  id_ = ++FormsRt().nextTimerId;
  form_.Register(*this);
}

FormTimer::~FormTimer() {
  Stop();
  form_.Unregister(*this);
}

void FormTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Stop();
  Start();
}

void FormTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds < 0 ? 0 : milliseconds;
  // Start returns at once while running_ is set, so Stop must come first for a new interval to
  // take effect.
  Stop();
  Start();
}

void FormTimer::Start() {
  if (running_ || !enabled_ || interval_ <= 0 || !form_.Window()) return;
  SetTimer(form_.Window(), id_, static_cast<UINT>(interval_), nullptr);
  NoteTimerArmed(id_, interval_);
  running_ = true;
}

void FormTimer::Stop() {
  if (!running_) return;
  if (form_.Window()) KillTimer(form_.Window(), id_);
  NoteTimerDisarmed(id_);
  running_ = false;
}

void FormTimer::Fire() {
  if (!running_) return;
  // The next interval counts from now, as the loop sets it again.
  NoteTimerArmed(id_, interval_);
  if (OnTimer) OnTimer();
}

}  // namespace korv

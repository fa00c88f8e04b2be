#pragma once
// The timer control: OnTimer every Interval milliseconds while Enabled and
// the form is loaded. It runs on the forms loop's clock, so it goes on under
// a modal form or a message box, and tests step it. Enabling it again (or
// changing the interval) starts a fresh interval.
#include <cstdint>
#include <string>

#include "platform/forms/form_types.h"

namespace korv {

class Form;

class FormTimer {
 public:
  FormTimer(Form& form, std::string name);
  ~FormTimer();
  FormTimer(const FormTimer&) = delete;
  FormTimer& operator=(const FormTimer&) = delete;

  const std::string& Name() const { return name_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  FormEvent OnTimer;

  // Inside the runtime.
  std::uintptr_t Id() const { return id_; }
  void Start();
  void Stop();
  void Fire();

 private:
  Form& form_;
  std::string name_;
  bool enabled_ = true;
  int interval_ = 0;
  std::uintptr_t id_;
  bool running_ = false;
};

}  // namespace korv

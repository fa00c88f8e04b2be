#pragma once
// The DNC server program's state: its windows and the server they host.
// main() makes one with the system clock; tests make one with a clock on
// the forms' event loop.
#include "dnc/program/frm_dnc.h"
#include "dnc/program/frm_dnc_status.h"

namespace korv {

class YarlowProgram {
 public:
  explicit YarlowProgram(const DncClock& clock);
  YarlowProgram(const YarlowProgram&) = delete;
  YarlowProgram& operator=(const YarlowProgram&) = delete;

  // Loads the main window, which runs the start-up.
  void Start();

  FrmDncStatus status;
  FrmDnc main;
};

}  // namespace korv
